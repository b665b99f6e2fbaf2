/*
 * Runs the dialog that sets up one dashboard element and previews it on real data. The element
 * arrives in the window's parameters and is edited in a working copy, FElement. A change of a
 * setting is read back into FElement through LireControles, then ApresChangement refreshes the
 * controls and restarts a timer whose expiry redraws the preview. While code fills the controls,
 * FChargement is raised so that the resulting change signals are not taken for user edits. The
 * parameters receive the edited element only in SauverFiche, and ModifierElementTableauBord hands
 * it to its caller only after that.
 */
#include "dashboards/editors/KvTdbElement.h"

#include "dashboards/render/TdbRendu.h"
#include "data/KvPgErreurUtilisateur.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/TailleFenetre.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeList.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

// ---- services

namespace {

// Preview timer over a QTimer. The lambda may capture this because FTimer is a member: it dies
// with the object, and no timeout can arrive afterwards.
class TMinuterieApercuQt final : public ITdbMinuterieApercu {
public:
    TMinuterieApercuQt() {
        // Single shot: one Demarrer leads to at most one OnTimer, so an idle dialog does not keep
        // recomputing its preview.
        FTimer.setSingleShot(true);
        // OnTimer is tested when the timer fires, not when it is connected, so the owner may set
        // it late or clear it before being destroyed.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void Demarrer(int AMs) override { FTimer.start(AMs); }
    void Arreter() override { FTimer.stop(); }
    bool Active() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

class TServicesElementDossier final : public ITdbServicesElement {
public:
    // The leading :: reaches the free function; without it the name would resolve to this very
    // method.
    QList<TTdbSource> ChargerSources() override { return ::ChargerSources(false); }
    ITdbServicesRendu *ServicesRendu() override { return nullptr; }
    std::unique_ptr<ITdbMinuterieApercu> CreerMinuterie() override {
        return std::make_unique<TMinuterieApercuQt>();
    }
};

// Returns a reference to the pointer, so that one function serves both to read and to replace the
// installed services. The static is local and null until something is installed; the object
// pointed to is not owned here.
ITdbServicesElement *&ServicesElementInstalles() {
    static ITdbServicesElement *installes = nullptr;
    return installes;
}

// A caption above its control rather than beside it.
void LegendeAuDessusElement(TLayoutItem *AItem) {
    if (auto *box = qobject_cast<QBoxLayout *>(AItem->Widget()->layout()))
        box->setDirection(QBoxLayout::TopToBottom);
}

// Brackets code filling the controls: change handlers and change tracking ignore it.
class TChargementElement {
public:
    // FAvant copies the flag before the body raises it, which makes nested use work: Actualiser
    // raises it, ConstruireArbre raises it again, and the inner end puts back true, not false, so
    // the outer loading stays protected.
    TChargementElement(bool &AChargement, int &ACompteur)
        : FChargement(AChargement), FAvant(AChargement), FGarde(ACompteur) {
        FChargement = true;
    }
    ~TChargementElement() { FChargement = FAvant; }
    // A copy would restore the flag a second time, possibly in the middle of another loading.
    TChargementElement(const TChargementElement &) = delete;
    TChargementElement &operator=(const TChargementElement &) = delete;

private:
    bool &FChargement;
    bool FAvant;
    TDataChgGuard FGarde;
};

// Pairs BeginUpdate with EndUpdate by scope, so the early returns in AfficherElement and
// MinuterieApercu, or an exception, cannot leave the layout frozen.
class TMiseAJourLayoutElement {
public:
    explicit TMiseAJourLayoutElement(TLayoutControl *ALayout) : FLayout(ALayout) { FLayout->BeginUpdate(); }
    ~TMiseAJourLayoutElement() { FLayout->EndUpdate(); }
    TMiseAJourLayoutElement(const TMiseAJourLayoutElement &) = delete;
    TMiseAJourLayoutElement &operator=(const TMiseAJourLayoutElement &) = delete;

private:
    TLayoutControl *FLayout;
};

// Replaces the whole list, then selects AIndex, which counts within AItems and so can only be set
// once the items are in. Callers hold a TChargementElement, otherwise this selection would look
// like a choice by the user.
void RemplirComboElement(TKvComboBox *ACombo, const QStringList &AItems, int AIndex) {
    ACombo->BeginUpdate();
    ACombo->ClearItems();
    for (const QString &t : AItems)
        ACombo->AddItem(t);
    ACombo->SetItemIndex(AIndex);
    ACombo->EndUpdate();
}

} // namespace

// The lookup is repeated on each call, so services installed later are used from the next call on.
// With none installed, the shared default object answers.
ITdbServicesElement &ServicesElementTdb() {
    static TServicesElementDossier dossier;
    ITdbServicesElement *s = ServicesElementInstalles();
    return s ? *s : dossier;
}

// Returns the previous services so that the caller can put them back; passing null returns to the
// default ones. The caller keeps ownership and must keep the object alive while it is installed.
ITdbServicesElement *InstallerServicesElementTdb(ITdbServicesElement *AServices) {
    ITdbServicesElement *avant = ServicesElementInstalles();
    ServicesElementInstalles() = AServices;
    return avant;
}

// ---- parameters

void TTdbElementInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another class give only their base part. A field added to this class must be
    // copied here too, or it is lost whenever parameters are assigned.
    if (auto *p = dynamic_cast<const TTdbElementInfoParams *>(&info)) {
        Element = p->Element;
        Global = p->Global;
        ComparaisonTableau = p->ComparaisonTableau;
        Nouveau = p->Nouveau;
    }
}

// ---- the frame: design

TFrKvTdbElement::TFrKvTdbElement(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TTdbElementInfoParams>()) {
    // The settings and the preview may be taller than the dialog (a large chart, the groups
    // wrapped on a narrow screen): the layout scrolls instead of pushing "Valider" off the screen.
    auto *defilement = new QScrollArea(this);
    defilement->setObjectName(QStringLiteral("DefilementElement"));
    defilement->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the scroll area, which lets the settings groups wrap;
    // scroll bars appear only once the minimum size no longer fits.
    defilement->setWidgetResizable(true);
    // replaceWidget hands back the layout item that held LayoutBase, and that item is the caller's
    // to delete; the widget itself survives. This comes before setWidget, which moves LayoutBase
    // to another parent and would take it out of this layout.
    delete layout()->replaceWidget(LayoutBase(), defilement);
    defilement->setWidget(LayoutBase());
    Construire();
}

// CreateFrame may not have run, hence the test on the timer. The callback captures this, so it is
// stopped and cleared first. The two labels use a look owned by FRendu and must let go of it
// before FRendu is deleted.
TFrKvTdbElement::~TFrKvTdbElement() {
    if (FMinuterie) {
        FMinuterie->Arreter();
        FMinuterie->OnTimer = nullptr;
    }
    FLblApercu->SetLookAndFeel(nullptr);
    FLblDescription->SetLookAndFeel(nullptr);
    delete FRendu;
    FRendu = nullptr;
}

// Runs from the constructor, before the renderer, the timer and the sources exist. It only creates
// the controls and connects the handlers last, so the ranges and defaults set on the way trigger
// nothing.
void TFrKvTdbElement::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    TLayoutGroup *reglages = root->AddGroup(QStringLiteral("grpReglages"), QStringLiteral("Réglages"));
    reglages->SetShowCaption(false);
    reglages->SetShowBorder(false);
    reglages->SetDirection(ldHorizontal);
    reglages->SetWrap(true);
    reglages->SetAlignHorz(ahClient);

    auto groupe = [reglages](const char *ANom, const char *ACaption) {
        TLayoutGroup *g = reglages->AddGroup(QLatin1String(ANom), QString::fromUtf8(ACaption));
        g->SetAlignVert(avTop);
        return g;
    };
    auto ajouter = [](TLayoutGroup *AGroupe, QWidget *AControle, const char *ANom, const QString &ACaption,
                      const QString &AHint) {
        AControle->setObjectName(QLatin1String(ANom));
        AControle->setToolTip(AHint);
        // The item's name drops the first two characters of the control's name, whatever its
        // prefix: EdTop gives itmTop, ChkAutres gives itmkAutres. The code below finds items from
        // their control with ItemDe, not by these names.
        TLayoutItem *item =
            AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom).mid(2), AControle, ACaption);
        item->SetHint(AHint);
        return item;
    };
    // ACombo is a reference to the member pointer, so the call both creates the list and stores
    // it. ALignes is the number of rows shown when the list is open; 0 keeps Qt's default.
    auto liste = [&](TLayoutGroup *AGroupe, TKvComboBox *&ACombo, const char *ANom, const char *ACaption,
                     const char *AHint, int ALignes) {
        ACombo = new TKvComboBox;
        ACombo->setEditable(false);
        if (ALignes > 0)
            ACombo->setMaxVisibleItems(ALignes);
        // Sized by a few characters rather than by the longest item, so that the four groups
        // share the dialog's width; the list shows whole texts.
        ACombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        ACombo->setMinimumContentsLength(12);
        ACombo->view()->setMinimumWidth(260);
        ajouter(AGroupe, ACombo, ANom, QString::fromUtf8(ACaption), QString::fromUtf8(AHint));
    };
    // The text sits on the check box itself, so the layout's own caption is hidden to avoid an
    // empty one beside it.
    auto coche = [&](TLayoutGroup *AGroupe, TKvCheckBox *&ACase, const char *ANom, const char *ACaption,
                     const char *AHint) {
        ACase = new TKvCheckBox;
        ACase->setText(QString::fromUtf8(ACaption));
        ajouter(AGroupe, ACase, ANom, QString(), QString::fromUtf8(AHint))->SetShowCaption(false);
    };

    // 1. Indicateur
    FGrpIndicateur = groupe("grpIndicateur", "1. Indicateur");
    FEdRecherche = new TKvTextEdit;
    FEdRecherche->SetTextHint(QStringLiteral("Rechercher un indicateur"));
    ajouter(FGrpIndicateur, FEdRecherche, "EdRecherche", QString(),
            QStringLiteral("Mots du titre, du domaine ou de la description de l'indicateur"));
    FArbre = new TKvTreeList;
    FArbre->AddColumn(QStringLiteral("Indicateur"), 280);
    FArbre->setHeaderHidden(true);
    FArbre->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FArbre->SetIncrementalSearchColumn(0);
    FArbre->SetColumnsAutoWidth(true);
    FArbre->setMinimumSize(280, 220);
    ajouter(FGrpIndicateur, FArbre, "Arbre", QString(),
            QStringLiteral("Indicateurs disponibles dans ce dossier, par domaine"));
    FLblDescription = FGrpIndicateur->AddItem(QStringLiteral("LblDescription"), nullptr,
                                              QStringLiteral("Choisissez un indicateur dans la liste."));
    FLblDescription->SetWordWrap(true);
    // The height of a wrapped text depends on its width; fixing it to the tree's minimum width
    // keeps long descriptions from widening the group.
    FLblDescription->Widget()->setFixedWidth(280);

    // 2. Calcul
    FGrpCalcul = groupe("grpCalcul", "2. Calcul");
    liste(FGrpCalcul, FCbMesure, "CbMesure", "Mesure", "Valeur affichée", 0);
    liste(FGrpCalcul, FCbVisuel, "CbVisuel", "Visuel",
          "Seuls les visuels adaptés à l'indicateur sont proposés", 10);
    liste(FGrpCalcul, FCbAxe, "CbAxe", "Détail par",
          "Détail du graphique ou du tableau : évolution dans le temps, classement ou répartition", 12);
    liste(FGrpCalcul, FCbAxe2, "CbAxe2", "Puis par",
          "Second axe du tableau croisé (colonnes) ou des barres empilées (une couleur par valeur)", 12);
    FEdTop = new TKvSpinEdit;
    FEdTop->setDecimals(0);
    FEdTop->setRange(0, 100);
    ajouter(FGrpCalcul, FEdTop, "EdTop", QStringLiteral("Premiers"),
            QStringLiteral("Nombre de lignes du classement ; 0 : toutes"));
    coche(FGrpCalcul, FChkAutres, "ChkAutres", "Regrouper le reste dans « Autres »",
          "Ajoute une ligne qui totalise le reste au-delà des premiers");
    liste(FGrpCalcul, FCbCa, "CbCa", "Chiffre d'affaires",
          "CA comptable (catégories de CA ou pièces comptables) ou CA livré (documents rattachés au stock) ; "
          "ils ne s'additionnent jamais",
          0);
    liste(
        FGrpCalcul, FCbPeriode, "CbPeriode", "Période",
        "Période propre à l'élément (par exemple 12 mois glissants pour une évolution) ; sinon celle choisie "
        "en haut du tableau",
        12);
    liste(FGrpCalcul, FCbComparaison, "CbComparaison", "Comparer à",
          "Comparaison propre à l'élément ; sinon celle choisie en haut du tableau", 0);

    // 3. Présentation
    FGrpPresentation = groupe("grpPresentation", "3. Présentation");
    FEdTitre = new TKvTextEdit;
    FEdTitre->setMaxLength(80);
    FEdTitre->setMinimumWidth(180);
    ajouter(FGrpPresentation, FEdTitre, "EdTitre", QStringLiteral("Titre"),
            QStringLiteral("Titre de l'élément ; vide : titre de l'indicateur"));
    liste(FGrpPresentation, FCbLargeur, "CbLargeur", "Largeur",
          "Part de la largeur du tableau ; la ligne passe à la ligne si la place manque", 0);
    // The entries carry a suffix such as "(6 colonnes sur 12)", which the usual 12 characters
    // would cut.
    FCbLargeur->setMinimumContentsLength(24);
    liste(FGrpPresentation, FCbHauteur, "CbHauteur", "Hauteur", "Hauteur du graphique ou du tableau", 0);
    FLstColonnes = new QListWidget;
    // Rows must stay in the order they were added: row i stands for FOffres.Colonnes[i], and
    // LireControles sends back only the ticks, by position.
    FLstColonnes->setSortingEnabled(false);
    FLstColonnes->setMinimumSize(200, 120);
    LegendeAuDessusElement(
        ajouter(FGrpPresentation, FLstColonnes, "LstColonnes", QStringLiteral("Colonnes"), QString()));

    // 4. Décision
    FGrpDecision = groupe("grpDecision", "4. Décision");
    coche(FGrpDecision, FChkObjectif, "ChkObjectif", "Comparer à l'objectif",
          "Affiche l'objectif saisi (fenêtre Objectifs) et le taux de réalisation ; l'objectif d'une période "
          "en "
          "cours est calculé au prorata des jours");
    coche(FGrpDecision, FChkSeuils, "ChkSeuils", "Colorer selon des seuils", "");
    // The loop goes through the addresses of the two members to create both boxes alike. Their
    // captions are left empty because AfficherElement sets them from the current presentation.
    // Negative thresholds are accepted.
    for (TKvSpinEdit **spin : {&FEdSeuil1, &FEdSeuil2}) {
        *spin = new TKvSpinEdit;
        (*spin)->setDecimals(2);
        (*spin)->setRange(-1e12, 1e12);
        (*spin)->setMinimumWidth(160);
    }
    LegendeAuDessusElement(ajouter(FGrpDecision, FEdSeuil1, "EdSeuil1", QString(), QString()));
    LegendeAuDessusElement(ajouter(FGrpDecision, FEdSeuil2, "EdSeuil2", QString(), QString()));
    coche(FGrpDecision, FChkTendance, "ChkTendance", "Mini-courbe des 12 derniers mois",
          "Ajoute sous la carte la courbe de la mesure sur les 12 derniers mois");
    coche(
        FGrpDecision, FChkAlerte, "ChkAlerte", "Signaler sur l'accueil (orange ou rouge)",
        "Signale la carte dans la liste « Alertes des tableaux de bord » de l'accueil quand sa valeur passe "
        "en orange ou en rouge (seuils ou objectif)");
    liste(FGrpDecision, FCbExplorer, "CbExplorer", "Double-clic",
          "Action du double-clic sur l'élément (le clic droit propose toujours toutes les actions)", 0);
    LegendeAuDessusElement(ItemDe(FCbExplorer));

    // 5. Aperçu
    FGrpApercu = root->AddGroup(QStringLiteral("grpApercu"), QStringLiteral("5. Aperçu"));
    FGrpApercu->SetAlignVert(avClient);
    FLblApercu =
        FGrpApercu->AddItem(QStringLiteral("LblApercu"), nullptr, QStringLiteral("Aperçu sur vos données."));
    FLblApercu->SetWordWrap(true);

    // Handlers.
    auto brancher = [this](TCustomEdit *AEditeur, void (TFrKvTdbElement::*AHandler)()) {
        // Each edit goes through TraiterAction with a pointer to the handler, so a new control
        // needs only one more brancher call.
        AEditeur->OnEditValueChanged = [this, AHandler](QObject *) {
            TraiterAction([this, AHandler] { (this->*AHandler)(); });
        };
    };
    brancher(FEdRecherche, &TFrKvTdbElement::EdRecherchePropertiesChange);
    brancher(FCbMesure, &TFrKvTdbElement::CbMesurePropertiesEditValueChanged);
    brancher(FCbVisuel, &TFrKvTdbElement::CbVisuelPropertiesEditValueChanged);
    brancher(FCbAxe, &TFrKvTdbElement::CbAxePropertiesEditValueChanged);
    brancher(FChkObjectif, &TFrKvTdbElement::ChkObjectifPropertiesEditValueChanged);
    // These settings share ReglageModifie, which reads everything and refreshes visibility only.
    // The measure, the visual, the axis and the objective have their own handlers above because
    // changing them also applies a rule to other settings.
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{
             FCbAxe2, FEdTop, FChkAutres, FCbCa, FCbPeriode, FCbComparaison, FEdTitre, FCbLargeur, FCbHauteur,
             FChkSeuils, FEdSeuil1, FEdSeuil2, FChkTendance, FCbExplorer, FChkAlerte})
        brancher(e, &TFrKvTdbElement::ReglageModifie);
    // Qt also emits this signal when the tree is cleared or refilled, which is why the handler
    // starts by testing FChargement.
    connect(FArbre, &QTreeWidget::currentItemChanged, this,
            [this] { TraiterAction([this] { ArbreFocusedNodeChanged(); }); });
    // itemChanged covers flags and text as well as ticks, so merely filling the list emits it;
    // LstColonnesClickCheck filters those out.
    connect(FLstColonnes, &QListWidget::itemChanged, this,
            [this] { TraiterAction([this] { LstColonnesClickCheck(); }); });
}

TLayoutItem *TFrKvTdbElement::ItemDe(const QWidget *AControle) const {
    return LayoutBase()->ItemOf(AControle);
}

// ---- creation and loading

void TFrKvTdbElement::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    ITdbServicesElement &services = ServicesElementTdb();
    FRendu = new TTdbRendu(this, LayoutBase(), services.ServicesRendu());
    // The grey look belongs to FRendu, so the labels can take it only now, and the destructor
    // takes it back before deleting FRendu.
    FLblApercu->SetLookAndFeel(FRendu->LafGris());
    FLblDescription->SetLookAndFeel(FRendu->LafGris());
    // The timer must exist before Actualiser, whose last step starts it: RelancerApercu does
    // nothing without a timer, and the first preview would not appear.
    FMinuterie = services.CreerMinuterie();
    FMinuterie->Arreter();
    FMinuterie->OnTimer = [this] { TraiterAction([this] { MinuterieApercu(); }); };
    SetTitleForm(Params()->Nouveau ? QStringLiteral("Ajouter un élément au tableau de bord")
                                   : QStringLiteral("Modifier l'élément"));
    Actualiser();
}

// Fills the lists that do not depend on the indicator. The indexes selected here are only starting
// values; AfficherElement sets the element's own once an indicator is known.
void TFrKvTdbElement::RemplirListesFixes() {
    RemplirComboElement(
        FCbCa,
        {QStringLiteral("Par défaut (CA livré)"), QStringLiteral("CA comptable"), QStringLiteral("CA livré")},
        0);
    // Position 0 means "as the dashboard", so a period's position is its distance from tpJour plus
    // one: tpJour itself is at 1. The comparison list below is shifted the same way from tcN1.
    // Both loops rely on the enum values being consecutive.
    QStringList periodes = {QStringLiteral("Celle du tableau")};
    for (int p = tpJour; p <= tp12MoisGlissants; ++p)
        periodes << TdbPeriodeLibelles().value(p);
    RemplirComboElement(FCbPeriode, periodes, 0);
    QStringList comparaisons = {QStringLiteral("Celle du tableau")};
    for (int c = tcN1; c <= tcAucune; ++c)
        comparaisons << TdbComparaisonLibelles().value(c);
    RemplirComboElement(FCbComparaison, comparaisons, 0);
    QStringList largeurs;
    for (int i = 0; i < TdbLargeurs().size(); ++i)
        largeurs << QStringLiteral("%1 (%2 colonnes sur 12)")
                        .arg(TdbLargeurLibelles().value(i))
                        .arg(TdbLargeurs().at(i));
    RemplirComboElement(FCbLargeur, largeurs, 2);
    // thNormale is 1, so it serves directly as the position in the list of labels, which must keep
    // the order of TTdbHauteur.
    RemplirComboElement(FCbHauteur, TdbHauteurLibelles(), thNormale);
}

// Starts again from the element in the parameters, dropping any edit in progress. The inner scope
// ends the loading before the form is marked unmodified and the preview requested.
void TFrKvTdbElement::Actualiser(const TGUID &) {
    {
        const TChargementElement chargement(FChargement, CompteurDataChg());
        RemplirListesFixes();
        FCatalogueIllisible = false;
        // A catalogue that cannot be read does not stop the dialog from opening: the error is
        // logged, the list stays empty and the description shows the reason. FCatalogueIllisible
        // then keeps AfficherElement from replacing that message with "not available".
        try {
            FSources = ServicesElementTdb().ChargerSources();
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("TFrKvTdbElement.Actualiser"));
            FSources.clear();
            FCatalogueIllisible = true;
            FLblDescription->SetCaption(
                QStringLiteral("Le catalogue des indicateurs ne peut pas être lu : ") +
                MessageUtilisateur(e));
        }
        FElement = Params()->Element;
        FAvecSource = false;
        FSource = TTdbSource();
        // FSource is a copy of the matching entry, found by code without regard to case. If the
        // element is unknown, names no source or names one absent from the catalogue, FAvecSource
        // stays false and the settings are disabled.
        if (!FElement.Inconnu && !FElement.Source.isEmpty())
            for (const TTdbSource &s : FSources)
                if (s.Code.compare(FElement.Source, Qt::CaseInsensitive) == 0) {
                    FSource = s;
                    FAvecSource = true;
                    break;
                }
        // An element that already lists its columns counts as customised. This must be known
        // before AfficherElement, which passes it to PresenterElementTdb.
        FColonnesPerso = !FElement.Colonnes.isEmpty();
        // Comes after the search for the source, because the tree focuses the node whose code
        // matches FSource.
        ConstruireArbre();
        AfficherElement();
    }
    SetModifiedByUser(false);
    RelancerApercu();
}

// ---- the indicator tree

void TFrKvTdbElement::ConstruireArbre() {
    // Taken here as well as in Actualiser, because the search box calls this method alone:
    // clearing the tree and moving the focus must not select an indicator.
    const TChargementElement chargement(FChargement, CompteurDataChg());
    TKvTreeNode *courant = nullptr;
    FArbre->BeginUpdate();
    FArbre->Clear();
    for (const TTdbDomaineArbre &d : ArbreIndicateursTdb(FSources, FEdRecherche->text())) {
        TKvTreeNode *domaine = FArbre->AddNode(nullptr);
        domaine->setText(0, d.Titre);
        domaine->setData(0, Qt::UserRole, 0);
        for (int i : d.Sources) {
            TKvTreeNode *n = FArbre->AddNode(domaine);
            n->setText(0, TexteNoeudSourceTdb(FSources.at(i)));
            // Stores the position plus one, leaving 0 for domain headings. The first source is
            // stored as 1 and read back as 0; a heading reads back as -1 and is refused by
            // ArbreFocusedNodeChanged.
            n->setData(0, Qt::UserRole, i + 1);
            if (FAvecSource && FSources.at(i).Code.compare(FSource.Code, Qt::CaseInsensitive) == 0)
                courant = n;
        }
    }
    FArbre->EndUpdate();
    FArbre->expandAll();
    // If the search filters out the chosen indicator, no node is focused here, yet FSource and
    // FElement keep it: searching alone changes nothing in the element.
    if (courant)
        FArbre->SetFocusedNode(courant);
}

void TFrKvTdbElement::EdRecherchePropertiesChange() {
    ConstruireArbre();
}

void TFrKvTdbElement::ArbreFocusedNodeChanged() {
    if (FChargement)
        return;
    TKvTreeNode *n = FArbre->FocusedNode();
    const int index = n ? n->data(0, Qt::UserRole).toInt() - 1 : -1;
    if (index < 0 || index >= FSources.size())
        return;
    const TTdbSource &s = FSources.at(index);
    // Returning to the indicator already chosen, for instance after a search, must not send the
    // element through ChoisirIndicateurTdb again.
    if (FAvecSource && s.Code.compare(FSource.Code, Qt::CaseInsensitive) == 0)
        return;
    // Read before FAvecSource is raised, since ChoisirIndicateurTdb is told whether this choice
    // replaces an earlier one.
    const bool dejaChoisi = FAvecSource;
    FSource = s;
    FAvecSource = true;
    ChoisirIndicateurTdb(FElement, FSource, dejaChoisi, Params()->Nouveau);
    // The ticked columns belonged to the previous indicator, so they no longer count as the user's
    // choice.
    FColonnesPerso = false;
    ApresChangement(true);
}

// ---- showing the element

void TFrKvTdbElement::AfficherElement() {
    // Writes FElement into the controls, never the reverse. Everything offered is recomputed from
    // the source and the element, so the method can be called again after any change of either.
    const TMiseAJourLayoutElement miseAJour(LayoutBase());
    const TChargementElement chargement(FChargement, CompteurDataChg());
    FGrpCalcul->SetEnabled(FAvecSource);
    FGrpPresentation->SetEnabled(FAvecSource);
    FGrpDecision->SetEnabled(FAvecSource);
    // Without an indicator there is nothing to offer: the groups are disabled and the lists below
    // keep their previous content, which LireControles ignores in this state.
    if (!FAvecSource) {
        if (!FSources.isEmpty())
            FLblDescription->SetCaption(QStringLiteral("Choisissez un indicateur dans la liste."));
        // A catalogue that could not be read keeps saying so: the indicator may well exist.
        if (!FElement.Source.isEmpty() && !FCatalogueIllisible)
            FLblDescription->SetCaption(
                QStringLiteral("L'indicateur « ") + FElement.Source +
                QStringLiteral(" » n'est pas disponible ") +
                QStringLiteral("dans ce dossier (module inactif ou indicateur retiré) : "
                               "choisissez-en un autre."));
        ItemDe(FCbMesure)->SetVisible(false);
        return;
    }

    const TTdbPresentationElement p = PresenterElementTdb(FElement, FSource, FColonnesPerso);
    // Kept in a member because the lists hold positions only: LireControles and
    // AppliquerVisibilite need the very offers from which the lists were last filled.
    FOffres = p.Offres;
    const TTdbSaisieElement &s = p.Saisie;
    FLblDescription->SetCaption(p.Description);

    FMesures.clear();
    QStringList textes;
    for (const TTdbChoixOffert &m : FOffres.Mesures) {
        FMesures << m.Nom;
        textes << m.Libelle;
    }
    RemplirComboElement(FCbMesure, textes, s.Mesure);
    FCbMesure->setToolTip(p.HintMesure);

    FVisuels = FOffres.Visuels;
    textes.clear();
    for (TTdbVisuel v : FVisuels)
        textes << TdbVisuelLibelles().value(v);
    RemplirComboElement(FCbVisuel, textes, s.Visuel);

    FAxes = FOffres.Axes;
    textes.clear();
    for (const QString &a : FAxes)
        textes << LibelleAxe(a);
    RemplirComboElement(FCbAxe, textes, s.Axe);
    FAxes2 = FOffres.Axes2;
    textes.clear();
    for (const QString &a : FAxes2)
        textes << LibelleAxe(a);
    RemplirComboElement(FCbAxe2, textes, s.Axe2);

    // Top travels as text in both directions. An empty or unreadable text converts to 0, which
    // means all rows.
    FEdTop->setValue(s.Top.toInt());
    FChkAutres->setChecked(s.Autres);
    FCbCa->SetItemIndex(s.Ca);
    FCbPeriode->SetItemIndex(s.Periode);
    FCbComparaison->SetItemIndex(s.Comparaison);
    FEdTitre->setText(s.Titre);
    FEdTitre->SetTextHint(p.TitreSource);
    FCbLargeur->SetItemIndex(s.Largeur);
    FCbHauteur->SetItemIndex(s.Hauteur);

    FColonnes.clear();
    FLstColonnes->clear();
    for (int i = 0; i < FOffres.Colonnes.size(); ++i) {
        FColonnes << FOffres.Colonnes.at(i).Nom;
        auto *item = new QListWidgetItem(FOffres.Colonnes.at(i).Libelle, FLstColonnes);
        // The item is not selectable, so a row offers nothing but its check box. A position
        // missing from s.Colonnes reads as unticked on the next line.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(s.Colonnes.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    FLstColonnes->setToolTip(p.HintColonnes);

    FChkObjectif->setChecked(s.Objectif);
    FChkSeuils->setChecked(s.Seuils);
    FChkSeuils->setToolTip(p.HintSeuils);
    ItemDe(FEdSeuil1)->SetCaption(p.LegendeSeuil1);
    ItemDe(FEdSeuil2)->SetCaption(p.LegendeSeuil2);
    FEdSeuil1->setValue(s.Seuil1);
    FEdSeuil2->setValue(s.Seuil2);
    FChkTendance->setChecked(s.Tendance);
    FChkAlerte->setChecked(s.Alerte);
    FCiblesExplorer.clear();
    textes.clear();
    for (const TTdbChoixOffert &a : FOffres.Actions) {
        FCiblesExplorer << a.Nom;
        textes << a.Libelle;
    }
    RemplirComboElement(FCbExplorer, textes, s.Explorer);

    // Last, because visibility is computed from FOffres and from the two check boxes that have
    // just been set.
    AppliquerVisibilite();
}

void TFrKvTdbElement::AppliquerVisibilite() {
    // The state of the threshold and objective boxes is passed separately from FElement, so what
    // is shown follows the boxes themselves.
    const TTdbVisibiliteElement v =
        VisibiliteElementTdb(FSource, FElement, FOffres, FChkSeuils->isChecked(), FChkObjectif->isChecked());
    ItemDe(FCbMesure)->SetVisible(v.Mesure);
    ItemDe(FCbAxe)->SetVisible(v.Axe);
    ItemDe(FCbAxe2)->SetVisible(v.Axe2);
    ItemDe(FCbPeriode)->SetVisible(v.Periode);
    ItemDe(FEdTop)->SetVisible(v.Top);
    ItemDe(FChkAutres)->SetVisible(v.Top);
    FChkAutres->setEnabled(v.AutresActif);
    ItemDe(FCbCa)->SetVisible(v.Ca);
    ItemDe(FCbComparaison)->SetVisible(v.Comparaison);
    ItemDe(FCbHauteur)->SetVisible(v.Hauteur);
    ItemDe(FLstColonnes)->SetVisible(v.Colonnes);
    ItemDe(FChkObjectif)->SetVisible(v.Objectif);
    // The threshold boxes are greyed rather than hidden; "Autres", by contrast, disappears with
    // Top and is greyed separately when it does not apply.
    FEdSeuil1->setEnabled(v.SeuilsActifs);
    FEdSeuil2->setEnabled(v.SeuilsActifs);
    ItemDe(FChkTendance)->SetVisible(v.Tendance);
    ItemDe(FChkAlerte)->SetVisible(v.Alerte);
    FChkAlerte->setEnabled(v.AlerteActive);
    ItemDe(FCbExplorer)->SetVisible(v.Explorer);
}

// ---- reading the controls

void TFrKvTdbElement::LireControles() {
    if (!FAvecSource)
        return;
    // Collects raw positions, texts and ticks without interpreting them; LireSaisieTdb turns them
    // into settings using FOffres. Each list must therefore still match FOffres when this runs.
    TTdbSaisieElement s;
    s.Mesure = FCbMesure->ItemIndex();
    s.Visuel = FCbVisuel->ItemIndex();
    s.Axe = FCbAxe->ItemIndex();
    s.Axe2 = FCbAxe2->ItemIndex();
    s.Top = FEdTop->cleanText();
    s.Autres = FChkAutres->isChecked();
    s.Ca = FCbCa->ItemIndex();
    s.Periode = FCbPeriode->ItemIndex();
    s.Comparaison = FCbComparaison->ItemIndex();
    s.Titre = FEdTitre->text();
    s.Largeur = FCbLargeur->ItemIndex();
    s.Hauteur = FCbHauteur->ItemIndex();
    s.Objectif = FChkObjectif->isChecked();
    s.Seuils = FChkSeuils->isChecked();
    s.Seuil1 = FEdSeuil1->value();
    s.Seuil2 = FEdSeuil2->value();
    s.Tendance = FChkTendance->isChecked();
    s.Alerte = FChkAlerte->isChecked();
    s.Explorer = FCbExplorer->ItemIndex();
    for (int i = 0; i < FLstColonnes->count(); ++i)
        s.Colonnes << (FLstColonnes->item(i)->checkState() == Qt::Checked);
    // FColonnesPerso tells whether the ticks are the user's own choice or just the columns
    // proposed for the indicator.
    LireSaisieTdb(FElement, FSource, FOffres, s, FColonnesPerso);
}

// ---- changes

void TFrKvTdbElement::RelancerApercu() {
    if (!FMinuterie)
        return;
    // Restarting the delay groups a burst of edits: with changes at 0, 100 and 200 ms and a delay
    // longer than 100 ms, a single preview is computed, DelaiApercuMs after the last one.
    FMinuterie->Arreter();
    FMinuterie->Demarrer(DelaiApercuMs);
}

// With true, every control is rewritten, which is needed when a rule has altered other settings or
// the offers. With false, only visibility is refreshed, so a title being typed keeps its text and
// caret.
void TFrKvTdbElement::ApresChangement(bool AAfficher) {
    if (AAfficher)
        AfficherElement();
    else
        AppliquerVisibilite();
    SetModifiedByUser(true);
    RelancerApercu();
}

void TFrKvTdbElement::ReglageModifie() {
    if (Ignorer())
        return;
    // Must come before ApresChangement, which computes visibility from FElement and not from most
    // of the controls.
    LireControles();
    ApresChangement(false);
}

void TFrKvTdbElement::LstColonnesClickCheck() {
    // Tested before FColonnesPerso is raised; otherwise filling the list would turn the proposed
    // columns into a choice by the user.
    if (FChargement)
        return;
    FColonnesPerso = true;
    ReglageModifie();
}

void TFrKvTdbElement::CbVisuelPropertiesEditValueChanged() {
    if (Ignorer())
        return;
    // Read before LireControles overwrites the visual. On going from a card to bars, ancienneCarte
    // is true although FElement already holds bars when ChangementVisuelTdb runs.
    const bool ancienneCarte = VisuelElement(FElement) == tvCarte;
    LireControles();
    ChangementVisuelTdb(FElement, FSource, ancienneCarte);
    ApresChangement(true);
}

void TFrKvTdbElement::CbAxePropertiesEditValueChanged() {
    if (Ignorer())
        return;
    LireControles();
    // Applied to the axis just read; the full redisplay that follows shows whatever the rule
    // changed in the element.
    RegleTopTdb(FElement);
    ApresChangement(true);
}

void TFrKvTdbElement::CbMesurePropertiesEditValueChanged() {
    if (Ignorer())
        return;
    TTdbColonne ancienne;
    // The old column and the old objective state must be captured now: after LireControles,
    // FElement names the new measure and ChangementMesureTdb could no longer compare the two.
    FSource.Colonne(FElement.Mesure, ancienne);
    const bool ancienObjectif = ObjectifActifTdb(FSource, FElement);
    LireControles();
    ChangementMesureTdb(FElement, FSource, ancienne, ancienObjectif);
    ApresChangement(true);
}

void TFrKvTdbElement::ChkObjectifPropertiesEditValueChanged() {
    if (Ignorer())
        return;
    LireControles();
    // With an objective, colours are judged on the ratio and not on the value: 45000 against an
    // objective of 50000 gives 0.9, for which a threshold of 40000 has no meaning. This follows
    // LireControles, which would otherwise read the old thresholds back from the boxes.
    EffacerSeuilsTdb(FElement);
    ApresChangement(true);
}

// ---- preview

void TFrKvTdbElement::MinuterieApercu() {
    // The timer comes from the installed services and need not be single shot, so it is stopped
    // explicitly.
    FMinuterie->Arreter();
    const TMiseAJourLayoutElement miseAJour(LayoutBase());
    // Emptied before the test on the source, so that no earlier preview remains under the message
    // asking for an indicator.
    FRendu->Vider();
    // The row is created at the first preview and reused afterwards; only its content is renewed
    // each time.
    if (!FLigneApercu) {
        FLigneApercu = FGrpApercu->AddGroup(QStringLiteral("grpLigneApercu"));
        FLigneApercu->SetShowCaption(false);
        FLigneApercu->SetShowBorder(false);
        FLigneApercu->SetDirection(ldHorizontal);
        FLigneApercu->SetWrap(true);
        FLigneApercu->SetAlignHorz(ahClient);
        FLigneApercu->SetAlignVert(avClient);
    }
    if (!FAvecSource) {
        FLblApercu->SetCaption(QStringLiteral("L'aperçu s'affiche dès qu'un indicateur est choisi."));
        return;
    }
    FLblApercu->SetCaption(
        QStringLiteral("Aperçu sur vos données, avec les filtres actuels du tableau (période, "
                       "comparaison et magasins) ; la largeur réelle dépend des autres "
                       "éléments de la ligne."));
    // CreerElement may give nothing, in which case there is nothing to compute. The preview uses
    // FElement as it stands, with the dashboard's filters and comparison from the parameters.
    if (TTdbElementAffiche *e = FRendu->CreerElement(FLigneApercu, FElement, Params()->ComparaisonTableau))
        FRendu->Calculer(e, Params()->Global);
}

// ---- saving and cancelling

bool TFrKvTdbElement::SauverFiche() {
    if (!FAvecSource) {
        // A refusal is reported twice: by the error flag in FInfo and by the false result. The
        // parameters are left untouched.
        FInfo->flgError = true;
        Prompts::ShowWarning(QStringLiteral("Choisissez un indicateur dans la liste."));
        return false;
    }
    // Reads the controls once more, so that saving does not depend on the last edit having been
    // signalled.
    LireControles();
    Params()->Element = FElement;
    SetModifiedByUser(false);
    return true;
}

void TFrKvTdbElement::BoutonCancel(TCloseAction &Action) {
    // Stops a preview still waiting, so that it does not start while the window closes.
    if (FMinuterie)
        FMinuterie->Arreter();
    // Cleared before the base class handles the cancel, so that it finds no pending modification.
    // FElement is simply dropped, since the parameters were never touched.
    SetModifiedByUser(false);
    TFrBaseFiche::BoutonCancel(Action);
    // Set after the base call so that it prevails over whatever action the base chose.
    Action = caFree;
}

// ---- the window

TFoKvTdbElement::TFoKvTdbElement(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Élément du tableau de bord"));
    resize(TailleDansEcran(QSize(1020, 740)));
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    // The "Valider" item already exists in the base window; it is moved to the bottom right row
    // and made visible rather than created again.
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    btValider()->setText(QStringLiteral("Valider"));
    // In a dialog, Qt presses an auto-default button on Enter; turning this off keeps Enter in the
    // search box from validating the element.
    btValider()->setAutoDefault(false);
}

TFrBaseFicheClass TFoKvTdbElement::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvTdbElement>();
}

// Opens the dialog on a copy of AElement and returns true only if the element was validated.
// Otherwise AElement is unchanged, so the caller can ignore a cancel. AGlobal and
// AComparaisonTableau serve the preview only.
bool ModifierElementTableauBord(TTdbElement &AElement, const TTdbParametres &AGlobal,
                                TTdbComparaison AComparaisonTableau, bool ANouveau) {
    TTdbElement copie;
    bool valide = false;
    Formes().execute(
        FormeClasseOf<TFoKvTdbElement>(),
        [&](TCustomInfoParams &p) {
            if (auto *e = dynamic_cast<TTdbElementInfoParams *>(&p)) {
                e->Element = AElement;
                e->Global = AGlobal;
                e->ComparaisonTableau = AComparaisonTableau;
                e->Nouveau = ANouveau;
            }
        },
        [&](TCustomInfoParams &p) {
            if (auto *e = dynamic_cast<TTdbElementInfoParams *>(&p)) {
                // Runs on the dialog's parameters once validated. The result waits in copie, and
                // AElement is written only after execute has returned. Both lambdas capture locals
                // by reference, so they must not outlive this call.
                copie = e->Element;
                valide = true;
            }
        },
        false);
    if (valide)
        AElement = copie;
    return valide;
}

namespace {
// Registers the window during static initialisation, linking its identifier to the form class and
// to the class of parameters it expects.
const TInscription gInscriptionTdbElement([] {
    InscrireFenetre("{691C352D-CFAF-41BE-9D18-9C530FE6A81B}", FormeClasseOf<TFoKvTdbElement>(),
                    InfoParamsClassOf<TTdbElementInfoParams>());
});
} // namespace
