/*
 * Lets the user edit an analytic axis, its tree of sections and its distribution keys, then save
 * cascade rules or simulate the cascade. Data flows down one chain: loading the axes selects one,
 * showing it sets FAxeId and reloads its sections and keys, and each of those fills its own form.
 * Every save sends the form to a server function, takes back the id and reloads the list concerned
 * around it. An empty current id means a new record. Combos and lists of ids run in parallel by
 * index, and FChargement silences control events while code fills the controls.
 */
#include "accounting/FicheComptaAnalytPlan.h"

#include "accounting/ComptaJson.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/FormatSettings.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeList.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

#include <cmath>

namespace {

// The answer is one JSON array cast to text, so that AnalytReponse can read it from a single
// column.
const QString AnalytSqlAxes =
    QStringLiteral("SELECT public.compta_analyt_lister_axes(:actifs_seulement)::text");
const QString AnalytSqlSections =
    QStringLiteral("SELECT public.compta_analyt_lister_sections(:axe, :actifs_seulement)::text");
const QString AnalytSqlCles = QStringLiteral("SELECT public.compta_analyt_lister_cles(:axe)::text");
// NULLIF turns the nil uuid into NULL, so a record without an id yet reaches the function with a
// null id. The classes travel as the text of a PostgreSQL array and are cast twice, first to fix
// the parameter as text, then to text[].
const QString AnalytSqlEnregistrerAxe = QStringLiteral(
    "SELECT "
    "public.compta_analyt_enregistrer_axe(NULLIF(:id::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    " :code, :libelle, :ordre, CAST(CAST(:classes AS text) AS text[]), :obligatoire, :mode_controle, "
    ":source_metier, "
    ":actif)");
// The parent goes through the same NULLIF as the id: the root entry of the parent combo is an
// empty id, which becomes a null parent.
const QString AnalytSqlEnregistrerSection = QStringLiteral(
    "SELECT public.compta_analyt_enregistrer_section("
    "NULLIF(:id::uuid,'00000000-0000-0000-0000-000000000000'::uuid), :axe,"
    " NULLIF(:parent::uuid,'00000000-0000-0000-0000-000000000000'::uuid), :code, :libelle, :nature,"
    " :imputable, :unite_oeuvre, NULL, NULL, :actif)");
// The key and its lines go in one call, the lines as a JSON text cast to jsonb, so there is no
// separate statement per line.
const QString AnalytSqlEnregistrerCle = QStringLiteral(
    "SELECT "
    "public.compta_analyt_enregistrer_cle(NULLIF(:id::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    " :axe, :code, :libelle, :mode, :actif, CAST(:lignes AS jsonb))");
const QString AnalytSqlEnregistrerRepartition = QStringLiteral(
    "SELECT public.compta_analyt_enregistrer_repartition("
    "NULLIF(:id::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    " NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid), :axe, :section_source, :cle,"
    " :ordre, :base_calcul, :actif)");
const QString AnalytSqlSynchroniser =
    QStringLiteral("SELECT public.compta_analyt_synchroniser_metier(:axe,"
                   " NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid))::text");
// The two dates are bound as text because an empty text cannot be cast to a date: NULLIF makes it
// NULL first, and NULL passes the cast.
const QString AnalytSqlDeverser = QStringLiteral(
    "SELECT "
    "public.compta_analyt_deverser(NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    " :axe, NULLIF(CAST(:debut AS text), '')::date, NULLIF(CAST(:fin AS text), '')::date)::text");

const QString AnalytTiret = QStringLiteral(" — ");
const QString AnalytRacine = QStringLiteral("(Aucune — racine)");

// Sets the page's loading flag for a block, restored when it ends, normally or by an
// exception; the changes of the controls meanwhile are programmatic.
class TAnalytChargement {
public:
    // FAvant must read the flag before the body sets it. It makes nested blocks work: an inner
    // block saves true and puts true back, and only the outer one returns the flag to false.
    TAnalytChargement(bool &ADrapeau, int &ACompteur)
        : FDrapeau(ADrapeau), FAvant(ADrapeau), FGarde(ACompteur) {
        FDrapeau = true;
    }
    // The body runs before the members are destroyed, so the flag is restored first and the change
    // counter's guard is released after it.
    ~TAnalytChargement() { FDrapeau = FAvant; }
    TAnalytChargement(const TAnalytChargement &) = delete;
    TAnalytChargement &operator=(const TAnalytChargement &) = delete;

private:
    // A reference to the page's own flag, so the page must outlive the block; as a local variable
    // of its methods, it does.
    bool &FDrapeau;
    bool FAvant;
    TDataChgGuard FGarde;
};

// A Boolean key of an answer: its default when absent or not a Boolean.
bool AnalytBooleen(const TJsonValue &AObjet, const char *ACle, bool ADefaut) {
    if (!AObjet.is_object())
        return ADefaut;
    // A key holding a text or a number counts as absent: "true" between quotes gives the default,
    // not true.
    const auto it = AObjet.find(ACle);
    return it != AObjet.end() && it->is_boolean() ? it->get<bool>() : ADefaut;
}

// A number typed or stored with either decimal mark, read after every mark becomes the regional
// one; false when it is no finite number.
bool AnalytNombre(QString ATexte, double &AValeur) {
    // With a comma as regional mark, "12,5" and "12.5" both end as "12.5" and give 12.5. Group
    // separators are not understood: "1.234,5" becomes "1.234.5" and is refused.
    const QChar sep = FormatSettings().DecimalSeparator;
    ATexte.replace(QLatin1Char('.'), sep);
    ATexte.replace(QLatin1Char(','), sep);
    ATexte.replace(sep, QLatin1Char('.'));
    bool ok = false;
    // The C locale is used because the text now carries a point whatever the regional settings.
    // AValeur is written only on success, so the caller's initial value survives a refusal.
    const double v = QLocale::c().toDouble(ATexte, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    AValeur = v;
    return true;
}

// An answer of one JSON text column.
TJsonValue AnalytReponse(TKvPgSql &AQ) {
    // No row or a null column gives a default value, which the callers' is_array and is_object
    // tests turn down; the lists then come out empty rather than raising an error.
    AQ.Execute();
    if (AQ.Eof() || AQ.AsIsNull(0))
        return TJsonValue();
    return ComptaJson::Lire(AQ.AsString(0));
}

// The answer's first column as an id.
TGUID AnalytId(TKvPgSql &AQ) {
    // Without a row the id is empty. The save handlers pass it on to the reload, which then falls
    // back to the first entry of the list.
    AQ.Execute();
    return AQ.Eof() ? TGUID() : AQ.AsUuid(0);
}

// The one form of a combo entry, code first, shared by axes, parents, keys, targets and sources.
QString AnalytItem(const QString &ACode, const QString &ALibelle) {
    return ACode + AnalytTiret + ALibelle;
}

// The codes must stand in the same order as the combo's entries. With nothing selected the index
// is -1 and the first code is sent, so a list of codes must never be empty.
QString AnalytCodeChoisi(const QStringList &ACodes, const TKvComboBox *ACombo) {
    const int i = ACombo->ItemIndex();
    return i >= 0 && i < ACodes.size() ? ACodes.at(i) : ACodes.first();
}

} // namespace

// Zero is refused and 100 is accepted, so a key may rest on a single section. For example "33,5"
// gives 33.5, while "0", "100,1" and "abc" return false and leave AValeur alone.
bool ComptaAnalytLirePourcentage(const QString &ATexte, double &AValeur) {
    double v = 0;
    if (!AnalytNombre(ATexte.trimmed(), v) || v <= 0 || v > 100)
        return false;
    AValeur = v;
    return true;
}

// Anything that is not a whole number gives 10, the value the field starts with: "20" gives 20,
// while "" and "2,5" give 10.
int ComptaAnalytOrdre(const QString &ATexte) {
    bool ok = false;
    const int v = ATexte.trimmed().toInt(&ok);
    return ok ? v : 10;
}

// Codes exchanged with the server, in step with ItemsSource: a combo index picks from both.
// "manuel" must stay first, because index 0 is also what AfficherAxe reads as an axis without a
// business source.
const QStringList &TFrKvFicheComptaAnalytPlan::CodesSource() {
    static const QStringList l{QStringLiteral("manuel"), QStringLiteral("production"),
                               QStringLiteral("catproduction"), QStringLiteral("magasin"),
                               QStringLiteral("catarticle")};
    return l;
}
// The texts shown for CodesSource, entry for entry; a source added to one list must be added at
// the same place in the other.
const QStringList &TFrKvFicheComptaAnalytPlan::ItemsSource() {
    static const QStringList l{QStringLiteral("Manuel"), QStringLiteral("Fiches de production"),
                               QStringLiteral("Catégories de production"), QStringLiteral("Magasins"),
                               QStringLiteral("Catégories d'articles")};
    return l;
}
// In step with ItemsControle. "avertir" comes first, so it is the mode of a new axis and the one
// shown for an unknown code.
const QStringList &TFrKvFicheComptaAnalytPlan::CodesControle() {
    static const QStringList l{QStringLiteral("avertir"), QStringLiteral("bloquer")};
    return l;
}
const QStringList &TFrKvFicheComptaAnalytPlan::ItemsControle() {
    static const QStringList l{QStringLiteral("Avertir (souple)"), QStringLiteral("Bloquer (strict)")};
    return l;
}
// In step with ItemsNature. RemplirCombosSections compares against "auxiliaire" and "structure" by
// their text, so renaming a code here means changing it there too.
const QStringList &TFrKvFicheComptaAnalytPlan::CodesNature() {
    static const QStringList l{QStringLiteral("principale"), QStringLiteral("auxiliaire"),
                               QStringLiteral("structure")};
    return l;
}
const QStringList &TFrKvFicheComptaAnalytPlan::ItemsNature() {
    static const QStringList l{QStringLiteral("Principale"), QStringLiteral("Auxiliaire"),
                               QStringLiteral("Structure")};
    return l;
}

// An unknown or empty code gives 0, the first entry, so a combo filled from the server always
// shows something. Case is ignored: "BLOQUER" in CodesControle gives 1.
int TFrKvFicheComptaAnalytPlan::IndexCode(const QStringList &ACodes, const QString &ACode) {
    for (int i = 0; i < ACodes.size(); ++i)
        if (ACodes.at(i).compare(ACode, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvFicheComptaAnalytPlan::TFrKvFicheComptaAnalytPlan(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheComptaAnalytPlanInfoParams>()) {
    // Only the controls are built here; no query runs until CreateFrame.
    Construire();
}

TFrKvFicheComptaAnalytPlan::~TFrKvFicheComptaAnalytPlan() {
    FChargement = true; // the trees' and combos' events do nothing while the page goes
}

// Builds two tabs, one for axes and sections, one for keys and cascade. The local helpers below
// give every control an object name and a layout item called "itm" plus that name. Controls that
// other methods fill, read or disable are kept in fields; the plain buttons are not.
void TFrKvFicheComptaAnalytPlan::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->SetDirection(ldTabbed);

    // The click handler keeps ANom as a bare pointer and reads it when an error occurs, long after
    // this method has returned, so callers must pass string literals.
    auto bouton = [this](TLayoutGroup *AGroupe, const char *ANom, const char *ATexte, const char *AHint,
                         void (TFrKvFicheComptaAnalytPlan::*AHandler)()) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        if (AHint)
            b->setToolTip(QString::fromUtf8(AHint));
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        // Exceptions stop here, since they must not pass through Qt's event loop. A handler may
        // therefore simply raise, and its refusal appears in an error box naming the button.
        connect(b, &QPushButton::clicked, this, [this, AHandler, ANom] {
            try {
                (this->*AHandler)();
            } catch (const std::exception &e) {
                ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.") + QLatin1String(ANom));
            }
        });
        return b;
    };
    // A length of 0 or less leaves the field without a limit of its own.
    auto texte = [](TLayoutGroup *AGroupe, const char *ANom, const char *ACaption, int ALongueur) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(ANom));
        if (ALongueur > 0)
            e->setMaxLength(ALongueur);
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, QString::fromUtf8(ACaption));
        return e;
    };
    // Entries are added in the given order, because their index is later used to pick the matching
    // code or id. Combos created with an empty list are filled by the loading methods.
    auto combo = [](TLayoutGroup *AGroupe, const char *ANom, const char *ACaption,
                    const QStringList &AItems) {
        auto *c = new TKvComboBox;
        c->setObjectName(QLatin1String(ANom));
        for (const QString &i : AItems)
            c->AddItem(i);
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), c, QString::fromUtf8(ACaption));
        return c;
    };
    // The text belongs to the box itself, so the layout's caption is hidden.
    auto coche = [](TLayoutGroup *AGroupe, const char *ANom, const char *ATexte) {
        auto *c = new TKvCheckBox;
        c->setObjectName(QLatin1String(ANom));
        c->setText(QString::fromUtf8(ATexte));
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), c)->SetShowCaption(false);
        return c;
    };
    // Code that sets a combo can reach these handlers as well as the user, which is why each of
    // them returns at once while FChargement is true.
    auto surChangement = [this](TKvComboBox *ACombo, void (TFrKvFicheComptaAnalytPlan::*AHandler)()) {
        ACombo->OnEditValueChanged = [this, AHandler](QObject *) {
            try {
                (this->*AHandler)();
            } catch (const std::exception &e) {
                ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan"));
            }
        };
    };
    // A read-only tree whose AEtiree column takes the width left by the others.
    auto arbre = [](TLayoutGroup *AGroupe, const char *ANom, const QList<QPair<QString, int>> &AColonnes,
                    int AEtiree) {
        auto *t = new TKvTreeList;
        t->setObjectName(QLatin1String(ANom));
        for (const auto &c : AColonnes)
            t->AddColumn(c.first, c.second);
        // The last column is hidden and carries the row's id as text, by which a row is traced
        // back to its section. Each call must therefore list "Id" last and stretch another column.
        t->setColumnHidden(int(AColonnes.size()) - 1, true);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Without this the header would also widen its last section and compete with the chosen
        // column for the spare width.
        t->header()->setStretchLastSection(false);
        t->header()->setSectionResizeMode(AEtiree, QHeaderView::Stretch);
        TLayoutItem *itm = AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), t);
        itm->SetShowCaption(false);
        itm->SetAlignVert(avClient);
        return t;
    };

    // ---- axes and sections
    TLayoutGroup *tabAxes =
        root->AddGroup(QStringLiteral("tabAxesSections"), QStringLiteral("Axes et sections analytiques"));
    tabAxes->SetDirection(ldHorizontal);
    TLayoutGroup *gauche = tabAxes->AddGroup(QStringLiteral("grpGaucheAxes"));
    gauche->SetShowCaption(false);
    gauche->SetShowBorder(false);
    gauche->SetAlignVert(avClient);
    TLayoutGroup *grpAxe = gauche->AddGroup(QStringLiteral("grpAxe"), QStringLiteral("Axe analytique"));
    // Starts empty: ChargerAxes fills it together with FAxes, and the two share their indexes.
    FcbAxe = combo(grpAxe, "cbAxe", "Axe", {});
    surChangement(FcbAxe, &TFrKvFicheComptaAnalytPlan::cbAxeChange);
    TLayoutGroup *ligneAxe = grpAxe->AddLigne(QStringLiteral("grpBoutonsAxe"));
    bouton(ligneAxe, "btNouvelAxe", "Nouvel axe", "Créer un nouvel axe analytique",
           &TFrKvFicheComptaAnalytPlan::btNouvelAxeClick);
    bouton(ligneAxe, "btSauverAxe", "Enregistrer l'axe", "Enregistrer l'axe affiché",
           &TFrKvFicheComptaAnalytPlan::btSauverAxeClick);
    // Kept in a field because the button is available only for an axis whose source is not
    // "manuel".
    FbtSynchroniser = bouton(ligneAxe, "btSynchroniser", "Synchroniser métier",
                             "Créer ou mettre à jour les sections à partir de la source métier de l'axe",
                             &TFrKvFicheComptaAnalytPlan::btSynchroniserClick);
    FedAxeCode = texte(grpAxe, "edAxeCode", "Code", 30);
    FedAxeLibelle = texte(grpAxe, "edAxeLibelle", "Libellé", 160);
    FcbSourceMetier = combo(grpAxe, "cbSourceMetier", "Source métier", ItemsSource());
    FcbModeControle = combo(grpAxe, "cbModeControle", "Contrôle", ItemsControle());
    FcbModeControle->setToolTip(
        QStringLiteral("Avertir laisse valider les pièces sans ventilation ; Bloquer exige la ventilation"));
    FchkObligatoire = coche(grpAxe, "chkObligatoire", "Axe obligatoire");
    FchkAxeActif = coche(grpAxe, "chkAxeActif", "Axe actif");

    // Kept so that ChargerSections can disable the whole form in one call when there is no axis.
    FgrpSection = gauche->AddGroup(QStringLiteral("grpSection"), QStringLiteral("Section sélectionnée"));
    FedSecCode = texte(FgrpSection, "edSecCode", "Code section", 40);
    FedSecLibelle = texte(FgrpSection, "edSecLibelle", "Libellé", 200);
    // Entry 0 will be the root and the sections follow it, in parallel with FParentIds.
    FcbSecParent = combo(FgrpSection, "cbSecParent", "Section parente", {});
    FcbSecNature = combo(FgrpSection, "cbSecNature", "Nature", ItemsNature());
    FedSecUnite = texte(FgrpSection, "edSecUnite", "Unité d'oeuvre", 30);
    FchkSecImputable = coche(FgrpSection, "chkSecImputable", "Section imputable");
    FchkSecActif = coche(FgrpSection, "chkSecActif", "Section active");
    bouton(FgrpSection, "btSauverSection", "Enregistrer la section", "Enregistrer la section affichée",
           &TFrKvFicheComptaAnalytPlan::btSauverSectionClick);

    FgrpSections =
        tabAxes->AddGroup(QStringLiteral("grpSections"), QStringLiteral("Hiérarchie des sections"));
    FgrpSections->SetAlignVert(avClient);
    FgrpSections->SetAlignHorz(ahClient);
    TLayoutGroup *ligneSections = FgrpSections->AddLigne(QStringLiteral("grpBoutonsSections"));
    bouton(ligneSections, "btNouvelleSection", "Nouvelle section", "Créer une section à la racine de l'axe",
           &TFrKvFicheComptaAnalytPlan::btNouvelleSectionClick);
    bouton(ligneSections, "btSousSection", "Nouvelle sous-section",
           "Créer une section rattachée à la section sélectionnée",
           &TFrKvFicheComptaAnalytPlan::btSousSectionClick);
    // The order of these columns must agree with the ColSec constants, through which every cell is
    // written and read.
    FArbreSections = arbre(FgrpSections, "ArbreSections",
                           {{QStringLiteral("Code"), 120},
                            {QStringLiteral("Libellé"), 260},
                            {QStringLiteral("Nature"), 90},
                            {QStringLiteral("Id"), 0}},
                           ColSecLibelle);
    // Moving the focus by mouse or keyboard shows the section. The focus also moves while the tree
    // is being filled, and the handler ignores that through FChargement.
    connect(FArbreSections, &QTreeWidget::currentItemChanged, this, [this] {
        try {
            ArbreSectionsFocusedNodeChanged();
        } catch (const std::exception &e) {
            ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.ArbreSectionsFocusedNodeChanged"));
        }
    });

    // A click on the focused node after "Nouvelle section" brings its section back.
    connect(FArbreSections, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *AItem) {
        // Qt reports a change of current item only when the item differs, so a click on the node
        // that already has the focus needs this second path. The id test leaves the form alone
        // when it shows that section already, so text being typed is not lost by a click.
        if (FChargement || !AItem || AItem != FArbreSections->FocusedNode() ||
            TextToGuid(AItem->text(ColSecId)) == FSectionId)
            return;
        try {
            ArbreSectionsFocusedNodeChanged();
        } catch (const std::exception &e) {
            ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.ArbreSectionsFocusedNodeChanged"));
        }
    });

    // ---- keys and cascade
    TLayoutGroup *tabCles = root->AddGroup(QStringLiteral("tabClesDeversements"),
                                           QStringLiteral("Clés de répartition et déversements"));
    // One group around the whole tab's content, without caption or border, so that ChargerCles can
    // enable or disable everything at once.
    FgrpClesDeversements = tabCles->AddGroup(QStringLiteral("grpClesDeversements"));
    FgrpClesDeversements->SetShowCaption(false);
    FgrpClesDeversements->SetShowBorder(false);
    FgrpClesDeversements->SetDirection(ldHorizontal);
    FgrpClesDeversements->SetAlignVert(avClient);
    FgrpClesDeversements->SetAlignHorz(ahClient);
    TLayoutGroup *gaucheCles = FgrpClesDeversements->AddGroup(QStringLiteral("grpGaucheCles"));
    gaucheCles->SetShowCaption(false);
    gaucheCles->SetShowBorder(false);
    gaucheCles->SetAlignVert(avClient);
    TLayoutGroup *grpCle =
        gaucheCles->AddGroup(QStringLiteral("grpCle"), QStringLiteral("Clé de répartition"));
    FcbCle = combo(grpCle, "cbCle", "Clé", {});
    surChangement(FcbCle, &TFrKvFicheComptaAnalytPlan::cbCleChange);
    TLayoutGroup *ligneCle = grpCle->AddLigne(QStringLiteral("grpBoutonsCle"));
    bouton(ligneCle, "btNouvelleCle", "Nouvelle clé", "Créer une nouvelle clé de répartition",
           &TFrKvFicheComptaAnalytPlan::btNouvelleCleClick);
    bouton(ligneCle, "btSauverCle", "Enregistrer la clé",
           "Enregistrer la clé et ses lignes (le total doit faire 100 %)",
           &TFrKvFicheComptaAnalytPlan::btSauverCleClick);
    FedCleCode = texte(grpCle, "edCleCode", "Code clé", 30);
    FedCleLibelle = texte(grpCle, "edCleLibelle", "Libellé", 160);
    FchkCleActif = coche(grpCle, "chkCleActif", "Clé active");

    TLayoutGroup *grpAjout =
        gaucheCles->AddGroup(QStringLiteral("grpAjoutLigne"), QStringLiteral("Ajouter une section à la clé"));
    FcbCleDestSec = combo(grpAjout, "cbCleDestSec", "Section cible", {});
    FedClePct = texte(grpAjout, "edClePct", "%", 12);
    // A starting value only; btAjouterLigneCleClick reads whatever the field holds when clicked.
    FedClePct->setText(QStringLiteral("50"));
    TLayoutGroup *ligneAjout = grpAjout->AddLigne(QStringLiteral("grpBoutonsLigne"));
    bouton(ligneAjout, "btAjouterLigneCle", "Ajouter ligne",
           "Ajouter la section cible à la clé, ou remplacer son pourcentage",
           &TFrKvFicheComptaAnalytPlan::btAjouterLigneCleClick);
    bouton(ligneAjout, "btSupprimerLigneCle", "Retirer ligne", "Retirer de la clé la ligne sélectionnée",
           &TFrKvFicheComptaAnalytPlan::btSupprimerLigneCleClick);

    TLayoutGroup *grpDev =
        gaucheCles->AddGroup(QStringLiteral("grpDeversement"), QStringLiteral("Déversement en cascade"));
    FcbDevSource = combo(grpDev, "cbDevSource", "Section source", {});
    // Nine characters at most keep the largest entry, 999999999, within the range of a 32-bit int,
    // so ComptaAnalytOrdre cannot fall back to 10 through overflow.
    FedDevOrdre = texte(grpDev, "edDevOrdre", "Ordre", 9);
    FedDevOrdre->setText(QStringLiteral("10"));
    TLayoutGroup *ligneDev = grpDev->AddLigne(QStringLiteral("grpBoutonsDev"));
    bouton(ligneDev, "btSauverDev", "Enregistrer déversement",
           "Enregistrer la règle de déversement de la section source par la clé affichée",
           &TFrKvFicheComptaAnalytPlan::btSauverDevClick);
    bouton(ligneDev, "btTesterDev", "Simuler déversement",
           "Calculer la répartition secondaire de l'exercice en cours sans rien enregistrer",
           &TFrKvFicheComptaAnalytPlan::btTesterDevClick);

    TLayoutGroup *grpLignes = FgrpClesDeversements->AddGroup(
        QStringLiteral("grpLignesCle"), QStringLiteral("Répartition par section (total = 100 %)"));
    grpLignes->SetAlignVert(avClient);
    grpLignes->SetAlignHorz(ahClient);
    // These columns must agree with the ColLigne constants. The rows are also the working copy of
    // the key: additions and removals change only this tree until the key is saved.
    FArbreLignesCle = arbre(grpLignes, "ArbreLignesCle",
                            {{QStringLiteral("Code section"), 120},
                             {QStringLiteral("Section destinataire"), 240},
                             {QStringLiteral("Pourcentage (%)"), 110},
                             {QStringLiteral("Id"), 0}},
                            ColLigneSection);
    // The lines form a flat list, so no space is kept for expansion marks.
    FArbreLignesCle->setRootIsDecorated(false);
}

void TFrKvFicheComptaAnalytPlan::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Cell hints: a text cut by its column shows whole under the pointer.
    for (TKvTreeList *t : {FArbreSections, FArbreLignesCle}) {
        // Qt emits itemEntered only when mouse tracking is on, so the hints depend on this line.
        t->setMouseTracking(true);
        // The tree is the context object of its own connection, which therefore ends with it and
        // never uses a dead pointer.
        connect(t, &QTreeWidget::itemEntered, t, [t](QTreeWidgetItem *AItem, int AColonne) {
            t->setToolTip(AItem ? AItem->text(AColonne) : QString());
        });
    }
    // First load, placed last so that the base class has finished its own set-up before any
    // control is filled.
    Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Axes

void TFrKvFicheComptaAnalytPlan::Actualiser(const TGUID &) {
    // The id received is ignored: the page reloads around the axis it shows. On the first call
    // FAxeId is empty, and the first axis is taken.
    ChargerAxes(FAxeId);
}

void TFrKvFicheComptaAnalytPlan::ChargerAxes(const TGUID &AId) {
    {
        // The inner scope ends the loading state before AfficherAxe runs. AId may be a reference
        // to FAxeId itself; this is sound because FAxeId changes only in AfficherAxe, after the
        // last comparison.
        const TAnalytChargement chargement(FChargement, CompteurDataChg());
        FAxes.clear();
        FcbAxe->ClearItems();
        auto q = TKvPgSql::CreateRead(AnalytSqlAxes, true);
        // Inactive axes are requested too, so that one can be displayed and made active again.
        q->ParamByName(QStringLiteral("actifs_seulement"))->SetAsBoolean(false);
        const TJsonValue axes = AnalytReponse(*q);
        int choisi = -1;
        if (axes.is_array())
            for (const TJsonValue &o : axes) {
                TAxeAnalytInfo a;
                a.Id = ComptaJson::Guid(o, "id");
                a.Code = ComptaJson::Texte(o, "code");
                a.Libelle = ComptaJson::Texte(o, "libelle");
                a.ModeControle = ComptaJson::Texte(o, "mode_controle");
                a.SourceMetier = ComptaJson::Texte(o, "source_metier");
                // A missing or unreadable order gives 0. The form does not show it;
                // btSauverAxeClick sends it back unchanged.
                a.Ordre = ComptaJson::Texte(o, "ordre").toInt();
                a.Obligatoire = AnalytBooleen(o, "obligatoire", false);
                a.Actif = AnalytBooleen(o, "actif", true);
                // The position is taken before the append: with two axes already stored, the
                // matching third one gives 2. The first match wins.
                if (choisi < 0 && !AId.IsEmpty() && a.Id == AId)
                    choisi = int(FAxes.size());
                // The list and the combo must grow together, since AfficherAxe uses the combo's
                // index in FAxes.
                FAxes.append(a);
                FcbAxe->AddItem(AnalytItem(a.Code, a.Libelle));
            }
        // When the wanted axis is gone or none was wanted, the first is selected; with an empty
        // list the index stays -1 and AfficherAxe clears the form.
        if (choisi < 0 && !FAxes.isEmpty())
            choisi = 0;
        FcbAxe->SetItemIndex(choisi);
    }
    // Called explicitly, because the selection made above was silent: cbAxeChange returns while
    // FChargement is true.
    AfficherAxe();
}

void TFrKvFicheComptaAnalytPlan::AfficherAxe() {
    {
        // Keeps the two source and control combos, the text fields and the check boxes from
        // counting as user changes while they are filled.
        const TAnalytChargement chargement(FChargement, CompteurDataChg());
        const int i = FcbAxe->ItemIndex();
        if (i >= 0 && i < FAxes.size()) {
            const TAxeAnalytInfo &a = FAxes.at(i);
            FAxeId = a.Id;
            FedAxeCode->setText(a.Code);
            FedAxeLibelle->setText(a.Libelle);
            FcbSourceMetier->SetItemIndex(IndexCode(CodesSource(), a.SourceMetier));
            FcbModeControle->SetItemIndex(IndexCode(CodesControle(), a.ModeControle));
            FchkObligatoire->setChecked(a.Obligatoire);
            FchkAxeActif->setChecked(a.Actif);
            // Synchronising needs a business source. Index 0 covers "manuel" and also an empty or
            // unknown source, so the button is disabled for all of these.
            FbtSynchroniser->setEnabled(IndexCode(CodesSource(), a.SourceMetier) != 0);
        } else {
            // No axis: the form takes the defaults of a new one, and the empty id makes the
            // reloads below empty the sections and the keys.
            FAxeId = TGUID();
            FedAxeCode->clear();
            FedAxeLibelle->clear();
            FcbSourceMetier->SetItemIndex(0);
            FcbModeControle->SetItemIndex(0);
            FchkObligatoire->setChecked(false);
            FchkAxeActif->setChecked(true);
            FbtSynchroniser->setEnabled(false);
        }
    }
    // Both calls read FAxeId and must come after it is set. The empty id asks for no particular
    // record, so the first section and the first key of the axis are shown.
    ChargerSections(TGUID());
    ChargerCles(TGUID());
}

void TFrKvFicheComptaAnalytPlan::cbAxeChange() {
    // While code fills the combo the event is ignored; the method that fills it calls AfficherAxe
    // itself, once.
    if (FChargement)
        return;
    AfficherAxe();
}

void TFrKvFicheComptaAnalytPlan::btNouvelAxeClick() {
    // Without the flag, setting the combo to -1 would run cbAxeChange and through it a full
    // redisplay.
    const TAnalytChargement chargement(FChargement, CompteurDataChg());
    // The empty id is what makes the next save create an axis instead of changing the one shown
    // before.
    FAxeId = TGUID();
    FcbAxe->SetItemIndex(-1);
    FedAxeCode->clear();
    FedAxeLibelle->clear();
    FcbSourceMetier->SetItemIndex(0);
    FcbModeControle->SetItemIndex(0);
    FchkObligatoire->setChecked(false);
    FchkAxeActif->setChecked(true);
    FbtSynchroniser->setEnabled(false);
    FedAxeCode->setFocus();
}

void TFrKvFicheComptaAnalytPlan::btSauverAxeClick() {
    // A new axis goes after the others: with three axes loaded it gets 4. An existing axis keeps
    // its stored order, found again by id, since no control of the form holds it.
    int ordre = int(FAxes.size()) + 1;
    if (!FAxeId.IsEmpty())
        for (const TAxeAnalytInfo &a : std::as_const(FAxes))
            if (a.Id == FAxeId) {
                ordre = a.Ordre;
                break;
            }
    TGUID id;
    // Parameters, call and reading of the id share one try block: after a failure the error is
    // shown, nothing is reloaded and the text typed stays in the form.
    try {
        auto q = TKvPgSql::CreateWrite(AnalytSqlEnregistrerAxe, true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(FAxeId);
        q->ParamByName(QStringLiteral("code"))->SetAsString(FedAxeCode->text().trimmed());
        q->ParamByName(QStringLiteral("libelle"))->SetAsString(FedAxeLibelle->text().trimmed());
        q->ParamByName(QStringLiteral("ordre"))->SetAsInteger(ordre);
        // A PostgreSQL array literal, which the statement's cast turns into the two texts "6" and
        // "7". The form has no control for it.
        q->ParamByName(QStringLiteral("classes"))->SetAsString(QStringLiteral("{6,7}"));
        q->ParamByName(QStringLiteral("obligatoire"))->SetAsBoolean(FchkObligatoire->isChecked());
        // The server receives the code found at the combo's index, never the text displayed.
        q->ParamByName(QStringLiteral("mode_controle"))
            ->SetAsString(AnalytCodeChoisi(CodesControle(), FcbModeControle));
        q->ParamByName(QStringLiteral("source_metier"))
            ->SetAsString(AnalytCodeChoisi(CodesSource(), FcbSourceMetier));
        q->ParamByName(QStringLiteral("actif"))->SetAsBoolean(FchkAxeActif->isChecked());
        id = AnalytId(*q);
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.btSauverAxeClick"));
        return;
    }
    // Taken from the server, so a newly created axis has its id from here on. The reload then
    // selects it and shows the values as stored.
    FAxeId = id;
    ChargerAxes(FAxeId);
}

void TFrKvFicheComptaAnalytPlan::btSynchroniserClick() {
    // Synchronising works on a saved axis only; without one the click does nothing.
    if (FAxeId.IsEmpty())
        return;
    try {
        auto q = TKvPgSql::CreateWrite(AnalytSqlSynchroniser, true);
        q->ParamByName(QStringLiteral("axe"))->SetAsGuid(FAxeId);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoUserDossier()->CodePeriode());
        const TJsonValue r = AnalytReponse(*q);
        QString crees = ComptaJson::Texte(r, "crees");
        QString maj = ComptaJson::Texte(r, "maj");
        // A count missing from the answer is shown as 0, so the message never has a gap.
        if (crees.isEmpty())
            crees = QStringLiteral("0");
        if (maj.isEmpty())
            maj = QStringLiteral("0");
        Prompts::ShowInformation(
            QStringLiteral("Synchronisation terminée : %1 section(s) créée(s), %2 mise(s) à jour.")
                .arg(crees, maj));
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.btSynchroniserClick"));
        return;
    }
    // Brings in the sections created or renamed and tries to keep the focus on the section that
    // was shown.
    ChargerSections(FSectionId);
}

// ---------------------------------------------------------------------------------------------
// Sections

void TFrKvFicheComptaAnalytPlan::ChargerSections(const TGUID &AId) {
    {
        // The flag covers the whole rebuild, during which the focus moves several times. AId may
        // refer to FSectionId, which stays unchanged meanwhile because the focus handler returns
        // at once.
        const TAnalytChargement chargement(FChargement, CompteurDataChg());
        // Every path out of the block below must call EndUpdate, which is why the catch clause
        // calls it before raising the exception again.
        FArbreSections->BeginUpdate();
        try {
            FSections.clear();
            FParentIds.clear();
            FcbSecParent->ClearItems();
            // The root takes index 0 with an empty id, in step with the combo's first entry.
            // Sections are therefore shifted by one: the first section of FSections is at index 1
            // in FParentIds.
            FParentIds.append(TGUID());
            FcbSecParent->AddItem(AnalytRacine);
            FArbreSections->Clear();
            if (!FAxeId.IsEmpty()) {
                auto q = TKvPgSql::CreateRead(AnalytSqlSections, true);
                q->ParamByName(QStringLiteral("axe"))->SetAsGuid(FAxeId);
                q->ParamByName(QStringLiteral("actifs_seulement"))->SetAsBoolean(false);
                const TJsonValue sections = AnalytReponse(*q);
                // Finds the node of a parent by its id while the answer is read in order; a
                // section can hang only under one already added.
                QHash<TGUID, TKvTreeNode *> noeuds;
                if (sections.is_array())
                    for (const TJsonValue &o : sections) {
                        TSectionAnalytInfo s;
                        s.Id = ComptaJson::Guid(o, "id");
                        s.ParentId = ComptaJson::Guid(o, "parent_id");
                        s.Code = ComptaJson::Texte(o, "code");
                        s.Libelle = ComptaJson::Texte(o, "libelle");
                        s.Nature = ComptaJson::Texte(o, "nature");
                        s.UniteOeuvre = ComptaJson::Texte(o, "unite_oeuvre");
                        s.Imputable = AnalytBooleen(o, "imputable", true);
                        s.Actif = AnalytBooleen(o, "actif", true);
                        // The list, the parent ids and the parent combo are extended in the same
                        // pass, which keeps their indexes aligned.
                        FSections.append(s);
                        FParentIds.append(s.Id);
                        FcbSecParent->AddItem(AnalytItem(s.Code, s.Libelle));
                        // A parent that comes later in the answer is not known yet: root.
                        TKvTreeNode *parent = s.ParentId.IsEmpty() ? nullptr : noeuds.value(s.ParentId);
                        TKvTreeNode *n = FArbreSections->AddNode(parent);
                        n->setText(ColSecCode, s.Code);
                        n->setText(ColSecLibelle, s.Libelle);
                        n->setText(ColSecNature, s.Nature);
                        n->setText(ColSecId, GUIDToString(s.Id));
                        // A repeated id keeps its first node as parent, and an empty id is never
                        // entered as one.
                        if (!s.Id.IsEmpty() && !noeuds.contains(s.Id))
                            noeuds.insert(s.Id, n);
                    }
            }
        } catch (...) {
            FArbreSections->EndUpdate();
            throw;
        }
        FArbreSections->EndUpdate();
        FArbreSections->expandAll();
        TKvTreeNode *focus = nullptr;
        if (!AId.IsEmpty()) {
            // The tree stores ids as GUIDToString writes them, so the wanted id is put in the same
            // form before the texts are compared.
            const QString texte = GUIDToString(AId);
            FArbreSections->ForEachNode([&](TKvTreeNode *n) {
                if (!focus && n->text(ColSecId) == texte)
                    focus = n;
            });
        }
        // The first root takes the focus when the wanted section is no longer there or none was
        // asked for.
        if (!focus)
            focus = FArbreSections->FirstRoot();
        if (focus)
            FArbreSections->ShowNode(focus);
        else
            FArbreSections->setCurrentItem(nullptr);
        // Sections can be created only under an axis, so the tree with its buttons and the form
        // are both disabled without one.
        FgrpSections->SetEnabled(!FAxeId.IsEmpty());
        FgrpSection->SetEnabled(!FAxeId.IsEmpty());
        // Inside the loading block, since it fills two more combos from the list just read.
        RemplirCombosSections();
    }
    // Focus changes made above were ignored, so the focused section is displayed here, explicitly.
    // An empty tree gives an empty id, hence a blank form.
    AfficherSection(SectionDuNoeudFocalise());
}

// Rebuilds the target and source combos of the keys tab from FSections, each with its own list of
// ids. Only active sections open to postings are offered. An auxiliary or structure section is
// offered in both; a main one only as a target.
void TFrKvFicheComptaAnalytPlan::RemplirCombosSections() {
    FCleDestIds.clear();
    FDevSourceIds.clear();
    FcbCleDestSec->ClearItems();
    FcbDevSource->ClearItems();
    for (const TSectionAnalytInfo &s : std::as_const(FSections)) {
        if (!s.Imputable || !s.Actif)
            continue;
        FCleDestIds.append(s.Id);
        FcbCleDestSec->AddItem(AnalytItem(s.Code, s.Libelle));
        if (s.Nature.compare(QLatin1String("auxiliaire"), Qt::CaseInsensitive) == 0 ||
            s.Nature.compare(QLatin1String("structure"), Qt::CaseInsensitive) == 0) {
            // The source list is a subset, so its indexes differ from those of the target list;
            // each combo must be read through its own list of ids.
            FDevSourceIds.append(s.Id);
            FcbDevSource->AddItem(AnalytItem(s.Code, s.Libelle) + QStringLiteral(" (") + s.Nature +
                                  QLatin1Char(')'));
        }
    }
    // An empty list needs -1: the handlers test the index against the list and refuse or do
    // nothing.
    FcbCleDestSec->SetItemIndex(FCleDestIds.isEmpty() ? -1 : 0);
    FcbDevSource->SetItemIndex(FDevSourceIds.isEmpty() ? -1 : 0);
}

// Reads the id back from the hidden column; without a focused node it is empty, which callers take
// as no section.
TGUID TFrKvFicheComptaAnalytPlan::SectionDuNoeudFocalise() const {
    TKvTreeNode *n = FArbreSections->FocusedNode();
    return n ? TextToGuid(n->text(ColSecId)) : TGUID();
}

// Shows the section AId, or a blank form under AParentNouvelle when AId is empty or unknown. Both
// ids are taken by value on purpose: btSousSectionClick passes FSectionId as the parent, and the
// assignment to FSectionId here would wipe a reference to it.
void TFrKvFicheComptaAnalytPlan::AfficherSection(TGUID AId, TGUID AParentNouvelle) {
    const TAnalytChargement chargement(FChargement, CompteurDataChg());
    FSectionId = AId;
    const TSectionAnalytInfo *s = nullptr;
    if (!AId.IsEmpty())
        for (const TSectionAnalytInfo &x : std::as_const(FSections))
            if (x.Id == AId) {
                // The pointer stays valid because FSections is not modified before the method
                // ends.
                s = &x;
                break;
            }
    if (s) {
        FedSecCode->setText(s->Code);
        FedSecLibelle->setText(s->Libelle);
        // Position 0 is the root, so only an index above 0 is a real parent. A parent missing from
        // the list gives -1 and the root is shown.
        const int p = s->ParentId.IsEmpty() ? -1 : int(FParentIds.indexOf(s->ParentId));
        FcbSecParent->SetItemIndex(p > 0 ? p : 0);
        FcbSecNature->SetItemIndex(IndexCode(CodesNature(), s->Nature));
        FedSecUnite->setText(s->UniteOeuvre);
        FchkSecImputable->setChecked(s->Imputable);
        FchkSecActif->setChecked(s->Actif);
        return;
    }
    // An id not found in FSections is dropped as well, so that the next save creates a section
    // instead of writing to an id that the page does not know.
    FSectionId = TGUID();
    FedSecCode->clear();
    FedSecLibelle->clear();
    // For a sub-section this preselects the parent in the combo; btSauverSectionClick reads the
    // parent from there, so the user may still change it.
    const int p = AParentNouvelle.IsEmpty() ? -1 : int(FParentIds.indexOf(AParentNouvelle));
    FcbSecParent->SetItemIndex(p > 0 ? p : 0);
    FcbSecNature->SetItemIndex(0);
    FedSecUnite->clear();
    // The same defaults as ChargerSections applies when the server leaves these keys out.
    FchkSecImputable->setChecked(true);
    FchkSecActif->setChecked(true);
}

void TFrKvFicheComptaAnalytPlan::ArbreSectionsFocusedNodeChanged() {
    // Ignores focus moves made while the tree is rebuilt, when rows may not yet have their id.
    if (FChargement)
        return;
    AfficherSection(SectionDuNoeudFocalise());
}

void TFrKvFicheComptaAnalytPlan::btNouvelleSectionClick() {
    // The tree keeps its focus on the former node; only the form and FSectionId are emptied.
    AfficherSection(TGUID());
    FedSecCode->setFocus();
}

void TFrKvFicheComptaAnalytPlan::btSousSectionClick() {
    // The section shown becomes the parent; when none is shown the new section starts at the root.
    AfficherSection(TGUID(), FSectionId);
    FedSecCode->setFocus();
}

void TFrKvFicheComptaAnalytPlan::btSauverSectionClick() {
    if (FAxeId.IsEmpty())
        return;
    // Index 0 gives the empty id of the root, and an index outside the list is treated the same
    // way.
    const int p = FcbSecParent->ItemIndex();
    const TGUID parent = p >= 0 && p < FParentIds.size() ? FParentIds.at(p) : TGUID();
    TGUID id;
    try {
        auto q = TKvPgSql::CreateWrite(AnalytSqlEnregistrerSection, true);
        // Empty for a new section, otherwise the id of the section being changed.
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(FSectionId);
        q->ParamByName(QStringLiteral("axe"))->SetAsGuid(FAxeId);
        q->ParamByName(QStringLiteral("parent"))->SetAsGuid(parent);
        q->ParamByName(QStringLiteral("code"))->SetAsString(FedSecCode->text().trimmed());
        q->ParamByName(QStringLiteral("libelle"))->SetAsString(FedSecLibelle->text().trimmed());
        q->ParamByName(QStringLiteral("nature"))->SetAsString(AnalytCodeChoisi(CodesNature(), FcbSecNature));
        q->ParamByName(QStringLiteral("imputable"))->SetAsBoolean(FchkSecImputable->isChecked());
        q->ParamByName(QStringLiteral("unite_oeuvre"))->SetAsString(FedSecUnite->text().trimmed());
        q->ParamByName(QStringLiteral("actif"))->SetAsBoolean(FchkSecActif->isChecked());
        id = AnalytId(*q);
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.btSauverSectionClick"));
        return;
    }
    // The reload rebuilds the tree, so a section whose parent was changed moves to its new place
    // and receives the focus.
    FSectionId = id;
    ChargerSections(FSectionId);
}

// ---------------------------------------------------------------------------------------------
// Keys

void TFrKvFicheComptaAnalytPlan::ChargerCles(const TGUID &AId) {
    {
        // AId may refer to FCleId, which changes only in AfficherCle, after the loop has compared
        // it.
        const TAnalytChargement chargement(FChargement, CompteurDataChg());
        FCles.clear();
        FcbCle->ClearItems();
        int choisi = -1;
        if (!FAxeId.IsEmpty()) {
            auto q = TKvPgSql::CreateRead(AnalytSqlCles, true);
            q->ParamByName(QStringLiteral("axe"))->SetAsGuid(FAxeId);
            const TJsonValue cles = AnalytReponse(*q);
            if (cles.is_array())
                for (const TJsonValue &o : cles) {
                    TCleAnalytInfo c;
                    c.Id = ComptaJson::Guid(o, "id");
                    c.Code = ComptaJson::Texte(o, "code");
                    c.Libelle = ComptaJson::Texte(o, "libelle");
                    c.Mode = ComptaJson::Texte(o, "mode");
                    c.Actif = AnalytBooleen(o, "actif", true);
                    // A key without a list of lines is kept with none, and appears with an empty
                    // table.
                    const auto lignes = o.find("lignes");
                    if (lignes != o.end() && lignes->is_array())
                        for (const TJsonValue &l : *lignes) {
                            TCleLigneInfo li;
                            li.SectionId = ComptaJson::Guid(l, "section_id");
                            li.SectionCode = ComptaJson::Texte(l, "section_code");
                            li.SectionLibelle = ComptaJson::Texte(l, "section_libelle");
                            double v = 0;
                            // An unreadable percentage is taken as 0, so the line stays visible
                            // and can be corrected.
                            li.Pourcentage = AnalytNombre(ComptaJson::Texte(l, "pourcentage"), v) ? v : 0;
                            c.Lignes.append(li);
                        }
                    // As for the axes, the index is the size of the list before the append, and
                    // the first match wins.
                    if (choisi < 0 && !AId.IsEmpty() && c.Id == AId)
                        choisi = int(FCles.size());
                    FCles.append(c);
                    FcbCle->AddItem(AnalytItem(c.Code, c.Libelle));
                }
        }
        if (choisi < 0 && !FCles.isEmpty())
            choisi = 0;
        FcbCle->SetItemIndex(choisi);
        // Keys and cascade rules both belong to an axis, so the whole tab is disabled without one.
        FgrpClesDeversements->SetEnabled(!FAxeId.IsEmpty());
    }
    AfficherCle();
}

// Fills the key's form and rebuilds its table of lines from FCles, so changes to the lines that
// were not saved are dropped when another key is chosen.
void TFrKvFicheComptaAnalytPlan::AfficherCle() {
    const TAnalytChargement chargement(FChargement, CompteurDataChg());
    FArbreLignesCle->Clear();
    const int i = FcbCle->ItemIndex();
    // No key: the blank form with an empty FCleId is also the state from which a new key is saved.
    if (i < 0 || i >= FCles.size()) {
        FCleId = TGUID();
        FedCleCode->clear();
        FedCleLibelle->clear();
        FchkCleActif->setChecked(true);
        return;
    }
    const TCleAnalytInfo &c = FCles.at(i);
    FCleId = c.Id;
    FedCleCode->setText(c.Code);
    FedCleLibelle->setText(c.Libelle);
    FchkCleActif->setChecked(c.Actif);
    for (const TCleLigneInfo &l : c.Lignes) {
        TKvTreeNode *n = FArbreLignesCle->AddNode(nullptr);
        n->setText(ColLigneCode, l.SectionCode);
        n->setText(ColLigneSection, l.SectionLibelle);
        // At most two decimals and no trailing zeros: 12.5 keeps one decimal and 40 has none. The
        // text matters beyond display, because LignesCleJson reads the percentages back from it.
        n->setText(ColLignePourcentage, FormatFloat(QStringLiteral("0.##"), l.Pourcentage));
        n->setText(ColLigneId, GUIDToString(l.SectionId));
    }
}

void TFrKvFicheComptaAnalytPlan::cbCleChange() {
    if (FChargement)
        return;
    AfficherCle();
}

void TFrKvFicheComptaAnalytPlan::btNouvelleCleClick() {
    const TAnalytChargement chargement(FChargement, CompteurDataChg());
    // The next save then creates a key. Until that save btSauverDevClick refuses to record a rule,
    // as it needs the id of a saved key.
    FCleId = TGUID();
    FcbCle->SetItemIndex(-1);
    FedCleCode->clear();
    FedCleLibelle->clear();
    FArbreLignesCle->Clear();
    FchkCleActif->setChecked(true);
    FedCleCode->setFocus();
}

void TFrKvFicheComptaAnalytPlan::btAjouterLigneCleClick() {
    // The target combo and FCleDestIds are filled together; with no section to offer the click
    // does nothing.
    const int i = FcbCleDestSec->ItemIndex();
    if (i < 0 || i >= FCleDestIds.size())
        return;
    double pct = 0;
    if (!ComptaAnalytLirePourcentage(FedClePct->text(), pct)) {
        Prompts::ShowWarning(QStringLiteral("Saisissez un pourcentage strictement compris entre 0 et 100."));
        return;
    }
    const TGUID id = FCleDestIds.at(i);
    const QString texteId = GUIDToString(id);
    const QString textePct = FormatFloat(QStringLiteral("0.##"), pct);
    // A section has a single line in a key: adding it again replaces the percentage. With a line
    // at 50, adding the same section at 60 leaves one line at 60.
    for (int r = 0; r < FArbreLignesCle->topLevelItemCount(); ++r) {
        TKvTreeNode *n = FArbreLignesCle->topLevelItem(r);
        // Compared as ids rather than as texts, so the way the text is written does not matter.
        if (TextToGuid(n->text(ColLigneId)) == id) {
            n->setText(ColLignePourcentage, textePct);
            return;
        }
    }
    // Finds the code and label for the new row; the combo holds them joined in one text only.
    const TSectionAnalytInfo *s = nullptr;
    for (const TSectionAnalytInfo &x : std::as_const(FSections))
        if (x.Id == id) {
            s = &x;
            break;
        }
    TKvTreeNode *n = FArbreLignesCle->AddNode(nullptr);
    n->setText(ColLigneCode, s ? s->Code : QString());
    n->setText(ColLigneSection, s ? s->Libelle : QString());
    n->setText(ColLignePourcentage, textePct);
    n->setText(ColLigneId, texteId);
}

void TFrKvFicheComptaAnalytPlan::btSupprimerLigneCleClick() {
    // Deleting a tree item takes it out of its tree. Without a focused row the pointer is null and
    // the delete does nothing. The server is not told until the key is saved.
    delete FArbreLignesCle->FocusedNode();
}

// Turns the rows of the table, in their order, into the JSON array of the save. A key split 60 and
// 40 gives two objects, each with its section_id and its pourcentage as a number, not a text.
QString TFrKvFicheComptaAnalytPlan::LignesCleJson() const {
    TJsonValue lignes = TJsonValue::array();
    for (int r = 0; r < FArbreLignesCle->topLevelItemCount(); ++r) {
        const TKvTreeNode *n = FArbreLignesCle->topLevelItem(r);
        double pct = 0;
        // The cell holds a text in the regional format, so it is read with AnalytNombre; an
        // unreadable one is sent as 0.
        if (!AnalytNombre(n->text(ColLignePourcentage), pct))
            pct = 0;
        TJsonValue l = TJsonValue::object();
        // The id goes through TGUID so that the JSON carries the form written by GuidToText,
        // whatever form the cell uses.
        l["section_id"] = Json::ToStd(GuidToText(TextToGuid(n->text(ColLigneId))));
        l["pourcentage"] = pct;
        lignes.push_back(std::move(l));
    }
    return Json::Dump(lignes);
}

void TFrKvFicheComptaAnalytPlan::btSauverCleClick() {
    if (FAxeId.IsEmpty())
        return;
    TGUID id;
    try {
        auto q = TKvPgSql::CreateWrite(AnalytSqlEnregistrerCle, true);
        // Empty after "Nouvelle clé" or when the axis has no key, and the function then receives
        // NULL.
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(FCleId);
        q->ParamByName(QStringLiteral("axe"))->SetAsGuid(FAxeId);
        q->ParamByName(QStringLiteral("code"))->SetAsString(FedCleCode->text().trimmed());
        q->ParamByName(QStringLiteral("libelle"))->SetAsString(FedCleLibelle->text().trimmed());
        // The form edits percentages only, so this mode is fixed; the one read from the server is
        // not displayed.
        q->ParamByName(QStringLiteral("mode"))->SetAsString(QStringLiteral("pourcentage"));
        q->ParamByName(QStringLiteral("actif"))->SetAsBoolean(FchkCleActif->isChecked());
        // Built inside the try block, so a failure while reading the table is shown like one from
        // the server.
        q->ParamByName(QStringLiteral("lignes"))->SetAsString(LignesCleJson());
        id = AnalytId(*q);
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.btSauverCleClick"));
        return;
    }
    FCleId = id;
    // Reloads first and confirms afterwards, so the message appears over the key as the server
    // stored it.
    ChargerCles(FCleId);
    Prompts::ShowInformation(QStringLiteral("Clé de répartition enregistrée."));
}

// ---------------------------------------------------------------------------------------------
// Cascade

void TFrKvFicheComptaAnalytPlan::btSauverDevClick() {
    // A rule refers to a key by its id, so the key must be saved first. Changes to the table not
    // yet saved are not part of the rule.
    if (FAxeId.IsEmpty() || FCleId.IsEmpty()) {
        Prompts::ShowWarning(QStringLiteral("Enregistrez ou sélectionnez d'abord une clé de répartition."));
        return;
    }
    // This index belongs to FDevSourceIds, which holds auxiliary and structure sections only, and
    // not to FCleDestIds.
    const int i = FcbDevSource->ItemIndex();
    if (i < 0 || i >= FDevSourceIds.size()) {
        Prompts::ShowWarning(
            QStringLiteral("Sélectionnez une section auxiliaire ou de structure source à déverser."));
        return;
    }
    try {
        auto q = TKvPgSql::CreateWrite(AnalytSqlEnregistrerRepartition, true);
        // The page does not load the existing rules and so has no rule id to give: the function
        // receives NULL.
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID());
        // The rule is attached to the exercise open in the session, which is the one the
        // confirmation speaks of.
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoUserDossier()->CodePeriode());
        q->ParamByName(QStringLiteral("axe"))->SetAsGuid(FAxeId);
        q->ParamByName(QStringLiteral("section_source"))->SetAsGuid(FDevSourceIds.at(i));
        q->ParamByName(QStringLiteral("cle"))->SetAsGuid(FCleId);
        // An order that is not a whole number is sent as 10 instead of being refused.
        q->ParamByName(QStringLiteral("ordre"))->SetAsInteger(ComptaAnalytOrdre(FedDevOrdre->text()));
        q->ParamByName(QStringLiteral("base_calcul"))->SetAsString(QStringLiteral("solde_debit"));
        q->ParamByName(QStringLiteral("actif"))->SetAsBoolean(true);
        q->Execute();
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.btSauverDevClick"));
        return;
    }
    Prompts::ShowInformation(
        QStringLiteral("Règle de déversement en cascade enregistrée pour l'exercice en cours."));
}

void TFrKvFicheComptaAnalytPlan::btTesterDevClick() {
    // Only the axis is needed here: the key and source selected on the page are not sent, and the
    // function works from the axis and the exercise.
    if (FAxeId.IsEmpty())
        return;
    int nombre = 0;
    try {
        auto q = TKvPgSql::CreateRead(AnalytSqlDeverser, true);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoUserDossier()->CodePeriode());
        q->ParamByName(QStringLiteral("axe"))->SetAsGuid(FAxeId);
        // Both limits are left empty, so the function receives two null dates.
        q->ParamByName(QStringLiteral("debut"))->SetAsString(QString());
        q->ParamByName(QStringLiteral("fin"))->SetAsString(QString());
        const TJsonValue r = AnalytReponse(*q);
        if (r.is_object()) {
            // Only the number of movements is used. An answer without such an array leaves the
            // count at 0, and the message still appears.
            const auto m = r.find("mouvements");
            if (m != r.end() && m->is_array())
                nombre = int(m->size());
        }
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheComptaAnalytPlan.btTesterDevClick"));
        return;
    }
    Prompts::ShowInformation(
        QStringLiteral(
            "Simulation du déversement réussie : %1 mouvement(s) de répartition secondaire calculé(s) "
            "sur l'exercice.")
            .arg(nombre));
}

namespace {
// Built during static initialisation, this object registers the page's class under its identifier,
// so the page can be opened by that identifier without other code naming the class. It has no
// other use.
const TInscription gInscriptionFicheComptaAnalytPlan([] {
    InscrirePage(PageClasseOf<TFrKvFicheComptaAnalytPlan>(), TSD_COMPTAANALYTIQUE);
});
} // namespace
