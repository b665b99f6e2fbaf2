/*
 * Runs payroll set-up as seven pages in a modal window, from one JSON state read at opening to one
 * JSON payload sent at the end. Charger parses the state into FEtat and fills the combo boxes and
 * four row sources; the checks, the summary and the payload read those controls and sources back.
 * FEtape holds the current page, FChargement mutes change handlers while code fills controls, and
 * FApplique locks the window once the server call has succeeded. Executer must build the window,
 * then call Initialiser, then show it, since columns, data and first page depend on each other in
 * that order.
 */
#include "wizards/FrPaieAssistant.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "wizards/AssistantsCommun.h"
#include "wizards/PaieAssistantDonnees.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace PaieAssistant;

namespace {

// Accented literals go through UTF-8 decoding here; QLatin1String would turn each accented letter
// into two wrong characters, so it is kept for plain names and codes.
QString PaU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// The state comes back as text in one column, which Charger parses as JSON.
const char *const PaSqlEtat = "SELECT paie_assistant_etat()::text";
// The payload is bound as a string under the name p and becomes jsonb on the server; the first
// column of the answer is shown as the report.
const char *const PaSqlAppliquer = "SELECT paie_assistant_appliquer(CAST(:p AS jsonb))";

// Nom serves both the step list and the page title, Groupe is the object name of the page widget,
// and Aide is the help line above the page.
struct TPaEtape {
    const char *Nom;
    const char *Groupe;
    const char *Aide;
};

// The index in this table is the step number used by FEtape, FGroupes, the page blocks of
// ConstruireDesign and the cases of ValiderEtape. Moving a row without moving those puts a title
// over the wrong page.
const TPaEtape PaEtapes[7] = {
    {"Employeur", "grpEmployeur",
     "Choisissez l'employeur à compléter ou créez-en un. La paie se prépare par employeur ; ses références "
     "(n° "
     "d'adhérent CNAS, registre de commerce, NIF, article d'imposition) figurent sur les bulletins."},
    {"Constantes de paie", "grpConstantes",
     "Les formules du modèle lisent les constantes par CONST.<CODE>. Saisissez la nouvelle valeur et la date "
     "à "
     "partir de laquelle elle s'applique : la valeur en vigueur reste valable pour les mois antérieurs. "
     "Aucune "
     "valeur légale n'est proposée : reprenez les taux et plafonds en vigueur avec votre comptable."},
    {"Barème IRG", "grpBareme",
     "Le barème IRG est une suite de tranches : de la borne inférieure à la borne suivante, au taux indiqué. "
     "Saisissez les tranches en vigueur et leur date d'effet. Les tranches d'une même date remplacent les "
     "précédentes."},
    {"Rubriques de paie", "grpRubriques",
     "Cochez les rubriques à créer. Les rubriques existantes sont gardées et peuvent être corrigées ; une "
     "ligne "
     "ajoutée en bas crée une rubrique. Le compte sert à la comptabilisation des fiches de paye."},
    {"Modèle de paie", "grpModele",
     "Le modèle de paie enchaîne les rubriques et leurs formules. Le modèle type ALGERIE reprend les "
     "rubriques "
     "et constantes des étapes précédentes : faites vérifier ses formules. Chaque catégorie du personnel "
     "reçoit "
     "un modèle par défaut ; le dossier d'un salarié peut en fixer un autre."},
    {"Documents et comptabilité", "grpDocuments",
     "Les fiches de paye et les règlements des salaires sont des documents : ils doivent appartenir à la "
     "même "
     "catégorie de compte tiers et être reliés par la liaison « Règlement fiche de paye ». Les modèles "
     "comptables types sont créés inactifs, à vérifier puis à activer."},
    {"Vérification et création", "grpRecap",
     "Vérifiez le résumé puis cliquez sur « Créer le paramétrage ». Tout est enregistré en une fois, et "
     "seuls "
     "les éléments nouveaux ou modifiés sont écrits. Vous pourrez relancer l'assistant pour compléter ou "
     "corriger."},
};

// These names are compared without regard to case with the categories of the state. A combo box
// offers a creation entry only when no category bears its name.
const char *const PaNomFiche = "FICHE DE PAYE";
const char *const PaNomRegl = "REGLEMENT EMPLOYE";
const char *const PaNomCompte = "EMPLOYES";

// Sets a flag for the time of a block, whatever leaves it.
class TPaDrapeau {
public:
    // The earlier value is put back, not false: a block entered with the flag already true leaves
    // it true, so nested blocks do not unmute the outer one too early.
    explicit TPaDrapeau(bool &AFlag) : FFlag(AFlag), FAvant(AFlag) { FFlag = true; }
    ~TPaDrapeau() { FFlag = FAvant; }
    // A copy would restore the flag a second time, at the end of its own life, so copying is ruled
    // out.
    TPaDrapeau(const TPaDrapeau &) = delete;
    TPaDrapeau &operator=(const TPaDrapeau &) = delete;

private:
    // Held by reference: the flag must outlive this object, which is why it is used on members of
    // the frame from local blocks.
    bool &FFlag;
    bool FAvant;
};

// Returned without a parent, like the other controls made by these helpers; the layout that
// receives it gives it one, and with it an owner.
QLabel *PaInfo(const char *ANom) {
    auto *l = new QLabel;
    l->setObjectName(QLatin1String(ANom));
    l->setWordWrap(true);
    // Help lines quote codes such as CONST.<CODE>: never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The limit applies to text set by code as well as to typing, so lowering one would also cut
// values that EmployeurChange loads from the state.
QLineEdit *PaEdit(const char *ANom, int ALongueur) {
    auto *e = new TKvTextEdit;
    e->setObjectName(QLatin1String(ANom));
    e->setMaxLength(ALongueur);
    return e;
}

Tkv7PopupEditComptable *PaCompte(const char *ANom) {
    auto *e = new Tkv7PopupEditComptable;
    e->setObjectName(QLatin1String(ANom));
    e->setMaxLength(20);
    return e;
}

QComboBox *PaListe(const char *ANom) {
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(ANom));
    // The choice must stay one of the listed entries, because the frame finds the identifier
    // behind it by position and not by text.
    c->setEditable(false);
    // The width follows the fixed minimum of 24 characters, so a long category or company name
    // does not widen the whole form.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(24);
    return c;
}

QPushButton *PaBouton(const char *ATexte, const char *ANom) {
    auto *b = new QPushButton(PaU(ATexte));
    b->setObjectName(QLatin1String(ANom));
    // In a dialog, Enter can press an auto-default button; switched off, Enter in a field does not
    // move to another step or start the creation.
    b->setAutoDefault(false);
    return b;
}

// The line under a grid that adds a row, as a click on a new-row line does.
QPushButton *PaLigneNouvelle(const char *ATexte, const char *ANom) {
    QPushButton *b = PaBouton(ATexte, ANom);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: palette(link); padding: 3px; }"));
    return b;
}

// The grid cannot insert, append or delete by itself: rows come from Remplacer and Ajouter on the
// source, and brackets leave through the key handler of step 2. Grouping and filtering are off
// too.
TGridTableView *PaGrille(const char *ANom, TSourceLignes *ASource, const char *AVide) {
    auto *v = new TGridTableView;
    v->setObjectName(QLatin1String(ANom));
    v->OptionsView().GroupByBox = false;
    v->OptionsView().NoDataToDisplayInfoText = PaU(AVide);
    v->OptionsData().Inserting = false;
    v->OptionsData().Deleting = false;
    v->OptionsData().Appending = false;
    v->OptionsCustomize().ColumnGrouping = false;
    v->OptionsCustomize().ColumnFiltering = false;
    // The grid only borrows the source. The frame owns it and detaches it in its destructor before
    // deleting it.
    v->DataController()->SetCustomDataSource(ASource);
    v->OptionsChanged();
    return v;
}

// The columns of a grid from the table the rows are read and written by; the editing rules of
// the rows follow the same table.
void PaColonnes(TGridTableView *AView, const std::vector<TColonnePaie> &AColonnes, TSourceLignes *ASource,
                int AColExiste) {
    // Counts the columns made so far. It goes up when the column is named, so further down in the
    // same turn n - 1 is the index of the current column.
    int n = 0;
    for (const TColonnePaie &c : AColonnes) {
        TGridColumn *col = AView->CreateColumn();
        // Hidden columns are created all the same, so that a grid column index equals the source
        // column index. CelluleModifiable and calls such as Columns(ColCat::Modele) rely on that
        // equality.
        const bool cache = c.Genre == TGenreColPaie::Cache;
        col->SetName(QStringLiteral("%1Col%2").arg(AView->objectName()).arg(n++));
        col->SetCaption(PaU(c.Titre));
        col->SetFiltering(false);
        col->SetGrouping(false);
        col->SetVisible(!cache);
        col->SetVisibleForCustomization(!cache);
        if (!cache)
            col->SetWidth(c.Largeur);
        switch (c.Genre) {
        case TGenreColPaie::Coche:
            col->SetEditorKind(TGridEditorKind::CheckBox);
            col->SetValueType(TGridValueType::Boolean);
            break;
        case TGenreColPaie::Liste:
            col->SetEditorKind(TGridEditorKind::ComboBox);
            col->SetValueType(TGridValueType::String);
            break;
        case TGenreColPaie::Nombre:
        case TGenreColPaie::Entier:
            col->SetEditorKind(c.Genre == TGenreColPaie::Entier ? TGridEditorKind::Spin
                                                                : TGridEditorKind::Calc);
            col->SetValueType(c.Genre == TGenreColPaie::Entier ? TGridValueType::Integer
                                                               : TGridValueType::Float);
            col->SetAlignment(TGridAlign::Right);
            col->SetHeaderAlignment(TGridAlign::Center);
            col->SetDisplayFormat(QLatin1String(c.Format));
            // The display format is for reading only; while a cell is edited its number appears
            // without it.
            col->Properties().UseDisplayFormatWhenEditing = false;
            break;
        case TGenreColPaie::Date:
            col->SetEditorKind(TGridEditorKind::Date);
            col->SetValueType(TGridValueType::DateTime);
            break;
        case TGenreColPaie::Texte:
        case TGenreColPaie::Cache:
            col->SetEditorKind(TGridEditorKind::Text);
            // Among hidden columns only the one at AColExiste holds a boolean. For the fifth
            // column n is already 5, so it matches when AColExiste is 4; with -1 none matches and
            // every hidden column is text.
            col->SetValueType(c.Genre == TGenreColPaie::Cache && AColExiste == n - 1
                                  ? TGridValueType::Boolean
                                  : TGridValueType::String);
            break;
        }
        // Columns that are never edited are closed twice, on the column and on its editor; the
        // others are decided row by row in OnEditing.
        if (c.Edition == TEditionCol::Jamais) {
            col->SetEditing(false);
            col->Properties().ReadOnly = true;
        }
    }
    // The handler keeps a pointer to the table, not a copy, so the table passed in must live as
    // long as the grid. A temporary vector would leave the pointer dangling after this call.
    const std::vector<TColonnePaie> *colonnes = &AColonnes;
    AView->OnEditing = [colonnes, ASource, AColExiste](TGridTableView *, int ARow, TGridColumn *ACol,
                                                       bool &AAllow) {
        // The rule can only narrow the grid's answer: a cell already refused stays refused, and a
        // call without a column is left as it came.
        if (AAllow && ACol)
            AAllow = CelluleModifiable(*colonnes, AColExiste, *ASource, ARow, ACol->Index());
    };
}

// An invalid date gives an empty string; 1 March 2024 gives 01/03/2024.
QString PaDateTexte(const QDate &ADate) {
    return ADate.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Frame

TFrKvPaieAssistant::TFrKvPaieAssistant(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TPaieAssistantInfoParams>()),
      FVide(std::make_unique<TJsonValue>(TJsonValue::array())),
      FMois(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1)) {
    setObjectName(QStringLiteral("FrKvPaieAssistant"));
    // The sources come before ConstruireDesign, which binds each grid to its source while building
    // the pages. FMois holds the first day of the current month until Charger takes the month from
    // the state.
    FSrcConstantes = new TSourceLignes(ColConst::Nombre);
    FSrcBareme = new TSourceLignes(ColTranche::Nombre);
    FSrcRubriques = new TSourceLignes(ColRub::Nombre);
    FSrcCategories = new TSourceLignes(ColCat::Nombre);
    // A new constant takes effect from the working month unless the user changes the date. Existe
    // is false because the row is not in the loaded state, and the editing rules of the row look
    // at that column.
    FSrcConstantes->OnNouvelleLigne = [this](int ARow) {
        FSrcConstantes->SetValue(ARow, ColConst::APartir, CelluleDate(FMois));
        FSrcConstantes->SetValue(ARow, ColConst::Existe, false);
    };
    // A new pay item starts ticked, since both the count of items to create and their list in the
    // summary skip unticked rows. Its order number is worked out from the rows already there.
    FSrcRubriques->OnNouvelleLigne = [this](int ARow) {
        FSrcRubriques->SetValue(ARow, ColRub::Creer, true);
        FSrcRubriques->SetValue(ARow, ColRub::Nature, TexteNature(1));
        FSrcRubriques->SetValue(ARow, ColRub::Cotisable, false);
        FSrcRubriques->SetValue(ARow, ColRub::Imposable, false);
        FSrcRubriques->SetValue(ARow, ColRub::Ordre, OrdreSuivant(*FSrcRubriques, ARow));
        FSrcRubriques->SetValue(ARow, ColRub::Existe, false);
    };
    ConstruireDesign();
}

TFrKvPaieAssistant::~TFrKvPaieAssistant() {
    // The grids go with the frame's widgets; their rows after them.
    for (TGridTableView *v : {FViewConstantes, FViewBareme, FViewRubriques, FViewCategories})
        v->DataController()->SetCustomDataSource(nullptr);
    // Child widgets are destroyed later, by the base destructor, so the grids still exist at this
    // point. Without the detaching above they would point at deleted sources.
    delete FSrcConstantes;
    delete FSrcBareme;
    delete FSrcRubriques;
    delete FSrcCategories;
}

QString TFrKvPaieAssistant::GetTitleNode() {
    return PaU("Assistant de paie");
}

// The read-only argument is ignored: the summary box is never typed in, and no other control is
// touched here.
void TFrKvPaieAssistant::AppliquerLectureSeule(bool) {
    FmemoRecap->setReadOnly(true);
}

void TFrKvPaieAssistant::BoutonCancel(TCloseAction &Action) {
    // The window is hidden, not freed: Executer owns it through a unique_ptr and still reads
    // Applique() from the frame after ShowModal returns.
    Action = caHide;
}

void TFrKvPaieAssistant::Actualiser(const TGUID &) {
    // A reload replaces whatever the user has typed with the state of the database. It is refused
    // before Initialiser has run and after the set-up has been applied.
    if (FInitialise && !FApplique)
        Charger();
}

// Each signal connected in ConstruireDesign runs its handler through here, because an exception
// must not travel out of a slot into Qt's event loop. Code that calls a handler directly still
// receives what it raises, apart from what the handler catches itself.
template <typename F> void TFrKvPaieAssistant::Traiter(F &&AProc) {
    try {
        AProc();
    } catch (const std::exception &e) {
        // The sink gets the address of the caught exception, which is valid only until this block
        // ends.
        ErrorSink::Traiter(&e);
    }
}

// Builds the controls empty and connects them; texts that depend on the state are set later by the
// Remplir methods. Signals sent before the first load do no harm, because the change handlers
// return while FEtat is null.
void TFrKvPaieAssistant::ConstruireDesign() {
    auto *racine = new QWidget;
    racine->setObjectName(QStringLiteral("pnlAssistant"));
    auto *vracine = new QVBoxLayout(racine);
    FlbTitre = new QLabel;
    FlbTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont ft = FlbTitre->font();
    ft.setBold(true);
    // The title is sized relative to the user's font: 10 points become 13.
    ft.setPointSizeF(ft.pointSizeF() * 1.3);
    FlbTitre->setFont(ft);
    FlbAide = PaInfo("lbAide");
    vracine->addWidget(FlbTitre);
    vracine->addWidget(FlbAide);

    auto *corps = new QHBoxLayout;
    vracine->addLayout(corps, 1);
    auto *gauche = new QWidget;
    gauche->setObjectName(QStringLiteral("grpEtapes"));
    auto *vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(0, 0, 0, 0);
    auto *legende = new QLabel(PaU("Étapes"));
    QFont fl = legende->font();
    fl.setBold(true);
    legende->setFont(fl);
    vg->addWidget(legende);
    FEtapes = new QListWidget;
    FEtapes->setObjectName(QStringLiteral("Etapes"));
    // Steps count from 0 in the code and from 1 on screen, so row 0 reads "1. Employeur" and row 6
    // starts with 7.
    for (int i = 0; i < 7; ++i)
        FEtapes->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(PaU(PaEtapes[i].Nom)));
    vg->addWidget(FEtapes, 1);
    gauche->setFixedWidth(230);
    corps->addWidget(gauche);

    auto *pages = new QWidget;
    pages->setObjectName(QStringLiteral("grpPages"));
    auto *vpages = new QVBoxLayout(pages);
    vpages->setContentsMargins(0, 0, 0, 0);
    corps->addWidget(pages, 1);
    // Makes the page of one step, records it in FGroupes and hides it unless it is the first. The
    // pages share one layout and AfficherEtape shows one at a time. It must run once for each
    // step: AfficherEtape goes through all seven pointers without a null test.
    auto groupe = [this, vpages](int AEtape) {
        auto *g = new QWidget;
        g->setObjectName(QLatin1String(PaEtapes[AEtape].Groupe));
        FGroupes[AEtape] = g;
        g->setVisible(AEtape == 0);
        vpages->addWidget(g, 1);
        return g;
    };

    // Step 0: the employer.
    {
        auto *f = new QFormLayout(groupe(0));
        FcbEmployeur = PaListe("cbEmployeur");
        FcbEmployeur->setMaxVisibleItems(20);
        f->addRow(PaU("Employeur à compléter"), FcbEmployeur);
        FlbInfoEmployeur = PaInfo("lbInfoEmployeur");
        f->addRow(QString(), FlbInfoEmployeur);
        FedRaison = PaEdit("edRaison", 128);
        FedAdresse = PaEdit("edAdresse", 128);
        FedNoAdherent = PaEdit("edNoAdherent", 25);
        FedRegCom = PaEdit("edRegCom", 25);
        FedMatFiscal = PaEdit("edMatFiscal", 25);
        FedArtImpos = PaEdit("edArtImpos", 25);
        FedCompteEmployeur = PaCompte("edCompteEmployeur");
        FedAuxiliaire = PaEdit("edAuxiliaire", 20);
        f->addRow(PaU("Raison sociale"), FedRaison);
        f->addRow(PaU("Adresse"), FedAdresse);
        f->addRow(PaU("N° d'adhérent CNAS"), FedNoAdherent);
        f->addRow(PaU("Registre de commerce"), FedRegCom);
        f->addRow(PaU("Matricule fiscal (NIF)"), FedMatFiscal);
        f->addRow(PaU("Article d'imposition"), FedArtImpos);
        f->addRow(PaU("Compte comptable"), FedCompteEmployeur);
        f->addRow(PaU("Auxiliaire"), FedAuxiliaire);
        // Refilling the list sends this signal as well; EmployeurChange ignores it while
        // FChargement is set, and Charger calls it once when the lists are complete.
        connect(FcbEmployeur, &QComboBox::currentIndexChanged, this,
                [this] { Traiter([this] { EmployeurChange(); }); });
    }
    // Step 1: constants.
    {
        auto *v = new QVBoxLayout(groupe(1));
        FViewConstantes = PaGrille("ViewConstantes", FSrcConstantes, "Aucune constante");
        v->addWidget(FViewConstantes, 1);
        QPushButton *b = PaLigneNouvelle("Cliquez ici pour ajouter une constante", "btNouvelleConstante");
        v->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterLigneConstante(); }); });
    }
    // Step 2: the IRG scale.
    {
        auto *v = new QVBoxLayout(groupe(2));
        FlbInfoBareme = PaInfo("lbInfoBareme");
        v->addWidget(FlbInfoBareme);
        auto *f = new QFormLayout;
        FedDateBareme = new TKvDateEdit;
        FedDateBareme->setObjectName(QStringLiteral("edDateBareme"));
        f->addRow(PaU("Date d'effet des tranches"), FedDateBareme);
        v->addLayout(f);
        FViewBareme = PaGrille("ViewBareme", FSrcBareme, "Aucune tranche");
        v->addWidget(FViewBareme, 1);
        QPushButton *b =
            PaLigneNouvelle("Cliquez ici pour ajouter une tranche (Ctrl+Suppr retire la tranche choisie)",
                            "btNouvelleTranche");
        v->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this] {
            Traiter([this] {
                // The cell still open is written to its own row first, before the focus leaves it
                // for the new row.
                FViewBareme->CommitEdit();
                const int r = FSrcBareme->Ajouter();
                FViewBareme->SetFocusedRecordIndex(r);
                FViewBareme->setFocus();
            });
        });
        // Ctrl+Suppr removes the chosen bracket, without a question.
        FViewBareme->OnKeyDown = [this](TGridTableView *AView, QKeyEvent *AKey, bool &AHandled) {
            // The modifiers must be exactly Ctrl: with Shift added, or from the numeric keypad,
            // which adds its own modifier, the key is left to the grid. A negative index means
            // that no row has the focus.
            if (AKey->key() == Qt::Key_Delete && AKey->modifiers() == Qt::ControlModifier &&
                AView->FocusedRecordIndex() >= 0) {
                FSrcBareme->DeleteRecord(AView->FocusedRecordIndex());
                // Marks the key as used, so that the grid does not act on it as well.
                AHandled = true;
            }
        };
    }
    // Step 3: pay items.
    {
        auto *v = new QVBoxLayout(groupe(3));
        FViewRubriques = PaGrille("ViewRubriques", FSrcRubriques, "Aucune rubrique");
        v->addWidget(FViewRubriques, 1);
        QPushButton *b = PaLigneNouvelle("Cliquez ici pour ajouter une rubrique", "btNouvelleRubrique");
        v->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterLigneRubrique(); }); });
    }
    // Step 4: the pay model.
    {
        auto *v = new QVBoxLayout(groupe(4));
        FchkModeleType = new QCheckBox;
        FchkModeleType->setObjectName(QStringLiteral("chkModeleType"));
        v->addWidget(FchkModeleType);
        FlbInfoModele = PaInfo("lbInfoModele");
        v->addWidget(FlbInfoModele);
        auto *l = new QLabel(PaU("Modèle de paie par défaut de chaque catégorie du personnel"));
        v->addWidget(l);
        FViewCategories = PaGrille("ViewCategories", FSrcCategories, "Aucune catégorie du personnel");
        v->addWidget(FViewCategories, 1);
        // The caption, tick and enabled state of this box are set by RemplirModeles, from whether
        // the standard model already exists.
        connect(FchkModeleType, &QCheckBox::toggled, this,
                [this] { Traiter([this] { ModeleTypeChange(); }); });
    }
    // Step 5: documents and accounting.
    {
        QWidget *g = groupe(5);
        auto *v = new QVBoxLayout(g);
        auto *f = new QFormLayout;
        FcbCatFiche = PaListe("cbCatFiche");
        FcbCatRegl = PaListe("cbCatRegl");
        FcbCatCompte = PaListe("cbCatCompte");
        FcbJournal = PaListe("cbJournal");
        FchkLiaison = new QCheckBox;
        FchkLiaison->setObjectName(QStringLiteral("chkLiaison"));
        FedComptePatronal = PaCompte("edComptePatronal");
        FchkModelesCompta = new QCheckBox;
        FchkModelesCompta->setObjectName(QStringLiteral("chkModelesCompta"));
        f->addRow(PaU("Catégorie des fiches de paye"), FcbCatFiche);
        f->addRow(PaU("Catégorie des règlements des salaires"), FcbCatRegl);
        f->addRow(PaU("Catégorie de compte tiers"), FcbCatCompte);
        f->addRow(FchkLiaison);
        f->addRow(PaU("Journal des écritures de paie"), FcbJournal);
        f->addRow(PaU("Compte des charges patronales"), FedComptePatronal);
        f->addRow(FchkModelesCompta);
        v->addLayout(f);
        FlbInfoDocuments = PaInfo("lbInfoDocuments");
        v->addWidget(FlbInfoDocuments);
        v->addStretch(1);
        // Each combo box passes itself as the sender. The third-party category is left
        // unconnected: a choice made there holds until one of these two changes and proposes a new
        // one.
        for (QComboBox *c : {FcbCatFiche, FcbCatRegl})
            connect(c, &QComboBox::currentIndexChanged, this,
                    [this, c] { Traiter([this, c] { DocumentsChange(c); }); });
    }
    // Step 6: the summary, then the report.
    {
        auto *v = new QVBoxLayout(groupe(6));
        v->addWidget(new QLabel(PaU("Résumé")));
        FmemoRecap = new QPlainTextEdit;
        FmemoRecap->setObjectName(QStringLiteral("memoRecap"));
        FmemoRecap->setReadOnly(true);
        v->addWidget(FmemoRecap, 1);
    }

    auto *bas = new QHBoxLayout;
    bas->addStretch(1);
    FbtPrecedent = PaBouton("Précédent", "btPrecedent");
    FbtSuivant = PaBouton("Suivant", "btSuivant");
    FbtTerminer = PaBouton("Créer le paramétrage", "btTerminer");
    FbtFermer = PaBouton("Annuler", "btFermer");
    for (QPushButton *b : {FbtPrecedent, FbtSuivant, FbtTerminer, FbtFermer})
        bas->addWidget(b);
    vracine->addLayout(bas);

    // AfficherEtape also moves the current row and so sends this signal; FChargement tells
    // EtapesClick that it was not the user.
    connect(FEtapes, &QListWidget::currentRowChanged, this, [this] { Traiter([this] { EtapesClick(); }); });
    connect(FbtPrecedent, &QPushButton::clicked, this, [this] { Traiter([this] { Naviguer(false); }); });
    connect(FbtSuivant, &QPushButton::clicked, this, [this] { Traiter([this] { Naviguer(true); }); });
    connect(FbtTerminer, &QPushButton::clicked, this, [this] { Traiter([this] { TerminerClick(); }); });
    connect(FbtFermer, &QPushButton::clicked, this, [this] { Traiter([this] { FermerClick(); }); });

    // The whole design enters the base frame as a single item without caption that fills the
    // client area.
    TLayoutItem *item = GrpRoot()->AddItem(QStringLiteral("itmAssistant"), racine);
    item->SetShowCaption(false);
    item->SetAlignHorz(ahClient);
    item->SetAlignVert(avClient);
}

void TFrKvPaieAssistant::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // The account editors get their database, and the grids their columns, only after the base
    // class has created the frame. This must come before Charger, because ChoixModeles reaches
    // into a column of the categories grid.
    FedCompteEmployeur->Properties().SetDatabase(GetFactDatabase());
    FedComptePatronal->Properties().SetDatabase(GetFactDatabase());
    CreerColonnes();
}

void TFrKvPaieAssistant::CreerColonnes() {
    // The last argument is the index of the column telling existing rows from new ones, or -1 for
    // tables that have none.
    PaColonnes(FViewConstantes, ColonnesConstantes(), FSrcConstantes, ColConst::Existe);
    PaColonnes(FViewBareme, ColonnesBareme(), FSrcBareme, -1);
    PaColonnes(FViewRubriques, ColonnesRubriques(), FSrcRubriques, ColRub::Existe);
    // The list of natures can only be given once PaColonnes has created the column.
    FViewRubriques->Columns(ColRub::Nature)->Properties().Items = TextesNature();
    PaColonnes(FViewCategories, ColonnesCategories(), FSrcCategories, -1);
}

void TFrKvPaieAssistant::AjouterLigneConstante() {
    // Same order as for a bracket: write the open cell, add the row, then take the focus there so
    // the user can type at once.
    FViewConstantes->CommitEdit();
    const int r = FSrcConstantes->Ajouter();
    FViewConstantes->SetFocusedRecordIndex(r);
    FViewConstantes->setFocus();
}

void TFrKvPaieAssistant::AjouterLigneRubrique() {
    FViewRubriques->CommitEdit();
    const int r = FSrcRubriques->Ajouter();
    FViewRubriques->SetFocusedRecordIndex(r);
    FViewRubriques->setFocus();
}

// ---- loading

void TFrKvPaieAssistant::Initialiser() {
    // From here on Actualiser may reload the state. If Charger raises, no step is shown and the
    // exception goes on to Executer, which gives up the window.
    FInitialise = true;
    Charger();
    FEtape = 0;
    AfficherEtape();
}

void TFrKvPaieAssistant::Charger() {
    // The old state is dropped before the query, so after a failed load FEtat is null and the
    // change handlers do nothing instead of working on old data.
    FEtat.reset();
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(QLatin1String(PaSqlEtat), true);
    q->Execute();
    if (q->RecordCount() > 0) {
        TJsonValue v = Json::Parse(q->AsString(0));
        // Valid JSON that is not an object, such as null or an array, counts as unreadable and
        // ends in the exception below.
        if (v.is_object())
            FEtat = std::make_unique<TJsonValue>(std::move(v));
    }
    q->Close();
    if (!FEtat)
        throw Exception(PaU("État du paramétrage de la paie illisible."));
    const TLecteurEtat lecteur(*FEtat, FMois);
    // The month goes into FMois before the filling starts, since the Remplir methods build their
    // own readers with it and the bracket date falls back on it.
    FMois = lecteur.Mois();
    {
        // Clearing and filling the combo boxes sends change signals while the identifier lists are
        // only half filled. The flag mutes their handlers until the end of this block.
        TPaDrapeau chargement(FChargement);
        RemplirEmployeurs();
        RemplirConstantes();
        RemplirBareme();
        RemplirRubriques();
        RemplirModeles();
        RemplirDocuments();
    }
    // Called after the block on purpose: with FChargement still set, both would return at once and
    // leave the employer fields and document options unfilled. The null sender stands for a
    // complete recalculation.
    EmployeurChange();
    DocumentsChange(nullptr);
}

void TFrKvPaieAssistant::RemplirEmployeurs() {
    // FIdEmployeurs runs parallel to the first entries of the list. The last entry has no
    // identifier: with two employers, indexes 0 and 1 are existing ones and index 2 is the new
    // employer.
    FIdEmployeurs.clear();
    FcbEmployeur->clear();
    for (const TJsonValue &e : TableauEtat(*FEtat, "employeurs", *FVide)) {
        FcbEmployeur->addItem(TexteEtat(e, "raisonsociale"));
        FIdEmployeurs << TexteEtat(e, "id");
    }
    FcbEmployeur->addItem(PaU("(Nouvel employeur)"));
    // Picks the first employer, or the new-employer entry when the state holds none.
    FcbEmployeur->setCurrentIndex(0);
}

void TFrKvPaieAssistant::RemplirConstantes() {
    FSrcConstantes->Remplacer(TLecteurEtat(*FEtat, FMois).Constantes());
}

void TFrKvPaieAssistant::RemplirBareme() {
    const TLecteurEtat lecteur(*FEtat, FMois);
    const QDate date = lecteur.DateBareme();
    // With brackets on record the field shows their effective date, so saving under the same date
    // replaces them; otherwise it proposes the first day of the working month.
    FedDateBareme->SetDate(DateTime::FromQDate(date.isValid() ? date : FMois));
    FSrcBareme->Remplacer(lecteur.Tranches());
    FlbInfoBareme->setText(date.isValid()
                               ? PaU("Tranches en vigueur depuis le %1. Pour un nouveau barème, changez la "
                                     "date d'effet puis les "
                                     "tranches ; à la même date, les tranches saisies remplacent celles-ci.")
                                     .arg(PaDateTexte(date))
                               : PaU("Aucune tranche enregistrée : saisissez les tranches en vigueur (borne "
                                     "inférieure et taux en "
                                     "%). Sans barème, la paie ne peut pas calculer l'IRG."));
}

void TFrKvPaieAssistant::RemplirRubriques() {
    FSrcRubriques->Remplacer(TLecteurEtat(*FEtat, FMois).Rubriques());
}

void TFrKvPaieAssistant::RemplirModeles() {
    const TLecteurEtat lecteur(*FEtat, FMois);
    const bool existe = lecteur.ModeleTypeExiste();
    // When the standard model exists the box is ticked but disabled. The summary and the payload
    // ask for both enabled and ticked, so a disabled box never requests a creation.
    FchkModeleType->setEnabled(!existe);
    FchkModeleType->setChecked(existe || lecteur.SansModele());
    FchkModeleType->setText(
        existe ? PaU("Le modèle de paie type ALGERIE existe déjà (Paramètres > Modèles de paie)")
               : PaU("Créer le modèle de paie type ALGERIE (formules à faire vérifier par le comptable)"));
    FSrcCategories->Remplacer(lecteur.Categories());
    // Static because s is a reference: the empty object must outlive the conditional expression
    // below.
    static const TJsonValue aucun = TJsonValue::object();
    const auto it = FEtat->find("salaries");
    const TJsonValue &s = it != FEtat->end() ? *it : aucun;
    QString info =
        PaU("%1 salarié(s) actif(s) : %2 sans contrat ce mois-ci, %3 sous contrat sans modèle de paie "
            "(ni dans son dossier, ni dans sa catégorie).")
            .arg(TexteEtat(s, "actifs"), TexteEtat(s, "sans_contrat"), TexteEtat(s, "sans_modele"));
    if (lecteur.Tableau("categories_personnel").empty())
        info +=
            QLatin1Char('\n') + PaU("Aucune catégorie du personnel : créez-les dans Paramètres > Ressources "
                                    "humaines.");
    FlbInfoModele->setText(info);
    // Needed here because the toggled signal is muted while loading, so ModeleTypeChange does not
    // refresh the choices.
    ChoixModeles();
}

void TFrKvPaieAssistant::ChoixModeles() {
    const TLecteurEtat lecteur(*FEtat, FMois);
    // The first choice is empty and leaves a category without a default model.
    QStringList choix{QString()};
    choix << lecteur.CodesModeles();
    // ALGERIE can be given to a category before it exists, provided this same run creates it. Once
    // it exists it is not added here a second time.
    if (!lecteur.ModeleTypeExiste() && FchkModeleType->isChecked())
        choix << QStringLiteral("ALGERIE");
    FViewCategories->Columns(ColCat::Modele)->Properties().Items = choix;
}

void TFrKvPaieAssistant::ModeleTypeChange() {
    if (FChargement || !FEtat)
        return;
    ChoixModeles();
    // Unticking takes ALGERIE away from the categories that had it; otherwise they would name a
    // model that nothing creates. Ticking the box again does not give it back. A disabled box
    // means that the model exists, so the rows are left alone.
    if (FchkModeleType->isEnabled() && !FchkModeleType->isChecked()) {
        // The open cell may itself hold ALGERIE, so it must reach the source before the rows are
        // scanned.
        FViewCategories->CommitEdit();
        for (int r = 0; r < FSrcCategories->Lignes(); ++r)
            if (FSrcCategories->Texte(r, ColCat::Modele)
                    .compare(QLatin1String("ALGERIE"), Qt::CaseInsensitive) == 0)
                FSrcCategories->SetValue(r, ColCat::Modele, QString());
        FSrcCategories->ValuesChanged();
    }
}

void TFrKvPaieAssistant::RemplirDocuments() {
    // Fills a category list and its parallel identifiers. If no category bears the expected name,
    // a creation entry without identifier closes the list. With an empty state that entry is alone
    // at index 0, and IdChoisi returns an empty string for it.
    const auto remplir = [this](QComboBox *ACombo, QStringList &AIds, const char *ACle, const char *ANom) {
        ACombo->clear();
        AIds.clear();
        bool present = false;
        for (const TJsonValue &e : TableauEtat(*FEtat, ACle, *FVide)) {
            const QString nom = TexteEtat(e, "categorie");
            ACombo->addItem(nom);
            AIds << TexteEtat(e, "id");
            present |= nom.compare(QLatin1String(ANom), Qt::CaseInsensitive) == 0;
        }
        if (!present)
            ACombo->addItem(PaU("(Créer « %1 »)").arg(QLatin1String(ANom)));
        ACombo->setCurrentIndex(0);
    };
    remplir(FcbCatFiche, FIdFiches, "catfiches", PaNomFiche);
    remplir(FcbCatRegl, FIdRegl, "catreglements", PaNomRegl);
    remplir(FcbCatCompte, FIdComptes, "catcomptes", PaNomCompte);

    // Proposes the settlement category already linked to the chosen payslip category. With several
    // links the last match stays selected, since the loops do not stop at the first.
    const QString fiche = IdChoisi(FcbCatFiche, FIdFiches);
    for (const TJsonValue &l : TableauEtat(*FEtat, "liaisons", *FVide))
        if (!fiche.isEmpty() && TexteEtat(l, "catfiche").compare(fiche, Qt::CaseInsensitive) == 0)
            for (int i = 0; i < FIdRegl.size(); ++i)
                if (FIdRegl[i].compare(TexteEtat(l, "catreglement"), Qt::CaseInsensitive) == 0)
                    FcbCatRegl->setCurrentIndex(i);

    FcbJournal->clear();
    FIdJournaux.clear();
    // The first journal whose typex reads 7 is proposed. If there is none, choisi stays at -1 and
    // the last entry, the creation of a payroll journal, is selected.
    int choisi = -1;
    for (const TJsonValue &j : TableauEtat(*FEtat, "journaux", *FVide)) {
        FcbJournal->addItem(TexteEtat(j, "code") + QStringLiteral(" - ") + TexteEtat(j, "categorie"));
        FIdJournaux << TexteEtat(j, "id");
        if (choisi < 0 && TexteEtat(j, "typex") == QLatin1String("7"))
            choisi = FIdJournaux.size() - 1;
    }
    FcbJournal->addItem(PaU("(Créer « JOURNAL DE PAIE », code JPAIE)"));
    FcbJournal->setCurrentIndex(choisi >= 0 ? choisi : FcbJournal->count() - 1);
    FedComptePatronal->setText(TexteEtat(*FEtat, "compte_patronal"));
}

// An empty result means that nothing is selected or that the entry lies beyond the known
// identifiers, as creation entries do: with three identifiers, index 3 gives an empty string. The
// payload carries this empty string as it is.
QString TFrKvPaieAssistant::IdChoisi(QComboBox *ACombo, const QStringList &AIds) const {
    const int i = ACombo->currentIndex();
    return i >= 0 && i < AIds.size() ? AIds[i] : QString();
}

void TFrKvPaieAssistant::EmployeurChange() {
    if (FChargement || !FEtat)
        return;
    const int i = FcbEmployeur->currentIndex();
    const TJsonValue &employeurs = TableauEtat(*FEtat, "employeurs", *FVide);
    static const TJsonValue aucun = TJsonValue::object();
    // Both lengths are checked, because the index is used on the JSON array as well as on the
    // identifier list. For the new-employer entry the empty object is read instead.
    const bool existant = i >= 0 && i < FIdEmployeurs.size() && size_t(i) < employeurs.size();
    const TJsonValue &e = existant ? employeurs[size_t(i)] : aucun;
    // All fields are overwritten: what was typed for the employer selected before is lost when the
    // selection changes.
    FedRaison->setText(TexteEtat(e, "raisonsociale"));
    FedAdresse->setText(TexteEtat(e, "adresse"));
    FedNoAdherent->setText(TexteEtat(e, "noadherent"));
    FedRegCom->setText(TexteEtat(e, "regcom"));
    FedMatFiscal->setText(TexteEtat(e, "matfiscal"));
    FedArtImpos->setText(TexteEtat(e, "artimpos"));
    FedCompteEmployeur->setText(TexteEtat(e, "cpnumero"));
    FedAuxiliaire->setText(TexteEtat(e, "cpauxilier"));
    FlbInfoEmployeur->setText(existant ? PaU("%1 salarié(s) rattaché(s) à cet employeur. Les changements ne "
                                             "valent que pour l'employeur choisi.")
                                             .arg(TexteEtat(e, "salaries"))
                                       : PaU("Nouvel employeur : saisissez au moins sa raison sociale."));
}

// Recomputes what depends on the chosen payslip and settlement categories: the third-party
// category, the settlement link and the accounting models. Charger passes a null sender after a
// load.
void TFrKvPaieAssistant::DocumentsChange(QObject *ASender) {
    if (FChargement || !FEtat)
        return;
    const QString fiche = IdChoisi(FcbCatFiche, FIdFiches);
    const QString regl = IdChoisi(FcbCatRegl, FIdRegl);
    if (!ASender || ASender == FcbCatFiche || ASender == FcbCatRegl) {
        // Returns the account category of the first matching document, or an empty string when the
        // category is yet to be created or has no link.
        const auto compteDe = [this](const QString &AId) {
            if (!AId.isEmpty())
                for (const TJsonValue &c : TableauEtat(*FEtat, "comptes_documents", *FVide))
                    if (TexteEtat(c, "catfact_id").compare(AId, Qt::CaseInsensitive) == 0)
                        return TexteEtat(c, "catcompte_id");
            return QString();
        };
        // The link of the payslip category comes first; the settlement category is asked only when
        // the payslip has none.
        QString compte = compteDe(fiche);
        if (compte.isEmpty())
            compte = compteDe(regl);
        int cible = -1;
        for (int i = 0; i < FIdComptes.size() && !compte.isEmpty(); ++i)
            if (FIdComptes[i].compare(compte, Qt::CaseInsensitive) == 0)
                cible = i;
        // Without a link, the category named EMPLOYES is taken, and failing that the last entry.
        // That last entry is then the creation one, because RemplirDocuments adds it exactly when
        // the name is absent: with CLIENTS and FOURNISSEURS known, count is 3 and index 2 creates
        // EMPLOYES.
        if (cible < 0) {
            cible = FcbCatCompte->count() - 1;
            for (int i = 0; i < FIdComptes.size(); ++i)
                if (FcbCatCompte->itemText(i).compare(QLatin1String(PaNomCompte), Qt::CaseInsensitive) == 0) {
                    cible = i;
                    break;
                }
        }
        FcbCatCompte->setCurrentIndex(cible);
    }
    // A link can exist only between two known categories, so an entry to be created on either side
    // leaves this false.
    bool lien = false;
    if (!fiche.isEmpty() && !regl.isEmpty())
        for (const TJsonValue &l : TableauEtat(*FEtat, "liaisons", *FVide))
            lien |= TexteEtat(l, "catfiche").compare(fiche, Qt::CaseInsensitive) == 0 &&
                    TexteEtat(l, "catreglement").compare(regl, Qt::CaseInsensitive) == 0;
    // Ticked in both cases, but an existing link disables the box, and a disabled box asks for
    // nothing. Changing either category ticks it again.
    FchkLiaison->setChecked(true);
    FchkLiaison->setEnabled(!lien);
    FchkLiaison->setText(lien
                             ? PaU("La liaison de règlement des fiches de paye existe déjà")
                             : PaU("Créer la liaison « Règlement fiche de paye » (nécessaire pour régler les "
                                   "salaires)"));
    // The state lists category identifiers as plain strings. An element of another type becomes an
    // empty string, which cannot match since the compared identifier is not empty.
    bool ficheModele = false, reglModele = false;
    for (const TJsonValue &m : TableauEtat(*FEtat, "modeles_comptables", *FVide)) {
        const QString id = m.is_string() ? Json::FromStd(m.get<std::string>()) : QString();
        ficheModele |= !fiche.isEmpty() && id.compare(fiche, Qt::CaseInsensitive) == 0;
        reglModele |= !regl.isEmpty() && id.compare(regl, Qt::CaseInsensitive) == 0;
    }
    // Both documents must already have a model for the box to be disabled. If only the payslips
    // have one, the creation stays enabled and ticked.
    const bool presents = ficheModele && reglModele;
    FchkModelesCompta->setEnabled(!presents);
    FchkModelesCompta->setChecked(!presents);
    FchkModelesCompta->setText(presents
                                   ? PaU("Les fiches de paye et les règlements ont déjà un modèle comptable")
                                   : PaU("Créer les modèles comptables types, inactifs (fiches de paye et "
                                         "règlements des salaires)"));
    FlbInfoDocuments->setText(
        PaU("La fiche de paye mouvemente le compte du salarié pour son net, le règlement le "
            "solde. Les modèles comptables demandent le droit d'administration comptable ; "
            "sans lui, le reste du paramétrage est tout de même enregistré."));
}

// ---- navigation

void TFrKvPaieAssistant::AfficherEtape() {
    // Painting is held back while pages are hidden and shown, so the user does not see the
    // intermediate layouts.
    setUpdatesEnabled(false);
    for (int i = 0; i < 7; ++i)
        FGroupes[i]->setVisible(i == FEtape);
    FlbTitre->setText(PaU("Étape %1 sur %2 : %3").arg(FEtape + 1).arg(7).arg(PaU(PaEtapes[FEtape].Nom)));
    FlbAide->setText(FApplique ? PaU("Le paramétrage est enregistré. Compte rendu ci-dessous.")
                               : PaU(PaEtapes[FEtape].Aide));
    FbtPrecedent->setVisible(FEtape >= 1 && !FApplique);
    FbtSuivant->setVisible(FEtape < 6 && !FApplique);
    FbtTerminer->setVisible(FEtape == 6 && !FApplique);
    FbtFermer->setText(FApplique ? PaU("Fermer") : PaU("Annuler"));
    FEtapes->setEnabled(!FApplique);
    setUpdatesEnabled(true);
    {
        // Moving the row sends currentRowChanged; without the flag that would call EtapesClick in
        // the middle of the display.
        TPaDrapeau chargement(FChargement);
        FEtapes->setCurrentRow(FEtape);
    }
    // The summary is rebuilt at each arrival on the last step, so it follows corrections made on
    // earlier pages. After the set-up is applied the same box holds the report, which must not be
    // overwritten.
    if (FEtape == 6 && !FApplique)
        ConstruireRecapitulatif();
}

void TFrKvPaieAssistant::AllerAEtape(int AEtape) {
    // Naviguer can ask for -1 or 7 at the ends; such moves are ignored, as is a move to the step
    // already shown.
    if (AEtape < 0 || AEtape > 6 || AEtape == FEtape)
        return;
    // Going from step 1 to step 4 checks 1, 2 and 3; if 2 fails, the window stops on 2. A backward
    // move never enters this loop, so the user can leave an incomplete page to correct an earlier
    // one.
    for (int i = FEtape; i < AEtape; ++i) {
        try {
            ValiderEtape(i);
        } catch (const Exception &e) {
            // The failing page is shown before the warning, so the user sees behind the message
            // what it is about.
            FEtape = i;
            AfficherEtape();
            Prompts::ShowWarning(e.Message());
            return;
        }
    }
    FEtape = AEtape;
    AfficherEtape();
}

void TFrKvPaieAssistant::Naviguer(bool ASuivant) {
    AllerAEtape(ASuivant ? FEtape + 1 : FEtape - 1);
}

void TFrKvPaieAssistant::EtapesClick() {
    if (FChargement || FApplique || FEtapes->currentRow() < 0)
        return;
    AllerAEtape(FEtapes->currentRow());
    // The move may have stopped short of the clicked row, so the list is put back on the step
    // really reached, without setting off this handler again.
    TPaDrapeau chargement(FChargement);
    FEtapes->setCurrentRow(FEtape);
}

void TFrKvPaieAssistant::Poster(TGridTableView *AView) {
    // The checks, the summary and the payload read the row sources, not the grids, so a value
    // still in an open cell would be missed without this.
    AView->CommitEdit();
}

void TFrKvPaieAssistant::ValiderEtape(int AEtape) {
    switch (AEtape) {
    case 0: {
        // An index at or past the identifier count is the new-employer entry.
        const bool existant = FcbEmployeur->currentIndex() < FIdEmployeurs.size();
        // The name is required for an existing employer, and for a new one when the state has no
        // employer at all. With one employer on record, the new entry left blank passes and the
        // summary says that no employer is created.
        if (FedRaison->text().trimmed().isEmpty() && (existant || FIdEmployeurs.isEmpty()))
            throw Exception(
                PaU("Saisissez la raison sociale de l'employeur : la paie se prépare par employeur."));
        return;
    }
    case 1:
        Poster(FViewConstantes);
        ValiderConstantes(*FSrcConstantes);
        return;
    case 2:
        Poster(FViewBareme);
        // The second argument says whether an effective date has been given.
        ValiderBareme(*FSrcBareme, !FedDateBareme->IsNull());
        return;
    case 3:
        Poster(FViewRubriques);
        ValiderRubriques(*FSrcRubriques);
        return;
    case 4:
        // There is nothing to check on this page, but the model being chosen must still reach its
        // source for the summary and the payload.
        Poster(FViewCategories);
        return;
    case 5:
        // The account is demanded only when the models are really going to be created; unticking
        // the box lifts the requirement.
        if (FchkModelesCompta->isEnabled() && FchkModelesCompta->isChecked() &&
            FedComptePatronal->text().trimmed().isEmpty())
            throw Exception(
                PaU("Indiquez le compte des charges patronales des modèles comptables, ou décochez "
                    "leur création."));
        return;
    default:
        return;
    }
}

// Describes what ConstruirePayload will send, with the same tests on the boxes. A change to one of
// the two needs the matching change in the other, or the user confirms something different from
// what is sent.
QStringList TFrKvPaieAssistant::LignesRecapitulatif() {
    QStringList l;
    const QString raison = FedRaison->text().trimmed();
    if (FcbEmployeur->currentIndex() >= FIdEmployeurs.size())
        l << (raison.isEmpty() ? PaU("- Employeur : aucun nouvel employeur.")
                               : PaU("- Employeur : création de ") + raison + QLatin1Char('.'));
    else
        l << PaU("- Employeur : ") + raison + PaU(" (enregistré s'il a été modifié).");

    int nouvelles = 0;
    QStringList sansValeur;
    for (int r = 0; r < FSrcConstantes->Lignes(); ++r) {
        const QString code = CodeNormalise(FSrcConstantes->Texte(r, ColConst::Code));
        if (code.isEmpty())
            continue;
        // A new value counts as a change. A row without one is listed as missing only if it has no
        // current value either; a constant that keeps its value appears in neither place.
        if (FSrcConstantes->Rempli(r, ColConst::Nouvelle))
            ++nouvelles;
        else if (!FSrcConstantes->Rempli(r, ColConst::Valeur))
            sansValeur << code;
    }
    l << PaU("- Constantes : %1 nouvelle(s) valeur(s).").arg(nouvelles);
    if (!sansValeur.isEmpty())
        l << PaU("  Sans valeur, à saisir avant de calculer la paie : ") +
                 sansValeur.join(QStringLiteral(", ")) + QLatin1Char('.');

    int tranches = 0;
    // Rows without a lower bound do not count as brackets, so an empty row just added leaves the
    // total as it was.
    for (int r = 0; r < FSrcBareme->Lignes(); ++r)
        tranches += FSrcBareme->Rempli(r, ColTranche::Borne) ? 1 : 0;
    if (tranches > 0)
        l << PaU("- Barème IRG : %1 tranche(s) au %2 (enregistrées si elles changent).")
                 .arg(tranches)
                 .arg(FedDateBareme->IsNull() ? QString()
                                              : PaDateTexte(DateTime::ToQDate(FedDateBareme->Date())));
    else
        l << PaU("- Barème IRG : aucune tranche ; la paie ne pourra pas calculer l'IRG.");

    int gardees = 0;
    QStringList aCreer;
    for (int r = 0; r < FSrcRubriques->Lignes(); ++r) {
        const QString code = CodeNormalise(FSrcRubriques->Texte(r, ColRub::Code));
        // Rows without a code and unticked rows are left out of both figures. Ten ticked existing
        // items, two ticked new ones and one unticked give 10 kept and two codes to create.
        if (code.isEmpty() || !FSrcRubriques->Coche(r, ColRub::Creer))
            continue;
        if (FSrcRubriques->Coche(r, ColRub::Existe))
            ++gardees;
        else
            aCreer << code;
    }
    l << PaU("- Rubriques : %1 existante(s) gardée(s)%2.")
             .arg(gardees)
             .arg(aCreer.isEmpty() ? QString() : PaU(", à créer : ") + aCreer.join(QStringLiteral(", ")));

    if (FchkModeleType->isEnabled() && FchkModeleType->isChecked())
        l << PaU("- Modèle de paie : création du modèle type ALGERIE.");
    for (int r = 0; r < FSrcCategories->Lignes(); ++r) {
        const QString modele = FSrcCategories->Texte(r, ColCat::Modele).trimmed();
        l << PaU("  Catégorie %1 : %2.")
                 .arg(FSrcCategories->Texte(r, ColCat::Categorie),
                      modele.isEmpty() ? PaU("aucun modèle") : PaU("modèle ") + modele);
    }
    l << PaU("- Fiches de paye : ") + FcbCatFiche->currentText() + PaU(" ; règlements : ") +
             FcbCatRegl->currentText() + PaU(" ; compte tiers : ") + FcbCatCompte->currentText() +
             QLatin1Char('.');
    if (FchkLiaison->isEnabled() && FchkLiaison->isChecked())
        l << PaU("- Liaison « Règlement fiche de paye » : création.");
    if (FchkModelesCompta->isEnabled() && FchkModelesCompta->isChecked())
        l << PaU("- Modèles comptables types (inactifs) : journal ") + FcbJournal->currentText() +
                 PaU(", charges patronales au compte ") + FedComptePatronal->text().trimmed() +
                 QLatin1Char('.');
    l << QString();
    l << PaU("Rien n'est encore enregistré. « Créer le paramétrage » écrit le tout en une fois.");
    return l;
}

void TFrKvPaieAssistant::ConstruireRecapitulatif() {
    FmemoRecap->setPlainText(LignesRecapitulatif().join(QLatin1Char('\n')));
}

TJsonValue TFrKvPaieAssistant::ConstruirePayload() const {
    TEntreesPayload e;
    // An empty identifier goes out when the new-employer entry is chosen; the four lists of the
    // documents step follow the same rule.
    e.IdEmployeur = IdChoisi(FcbEmployeur, FIdEmployeurs);
    e.Raison = FedRaison->text();
    e.Adresse = FedAdresse->text();
    e.NoAdherent = FedNoAdherent->text();
    e.RegCom = FedRegCom->text();
    e.MatFiscal = FedMatFiscal->text();
    e.ArtImpos = FedArtImpos->text();
    e.CpNumero = FedCompteEmployeur->text();
    e.CpAuxilier = FedAuxiliaire->text();
    // The sources are passed by pointer, here and for the three other tables, so the payload
    // reflects their rows at the moment of the call. Open cells must have been posted before.
    e.Constantes = FSrcConstantes;
    // With an empty date field, DateBareme keeps the default value of the structure.
    if (!FedDateBareme->IsNull())
        e.DateBareme = DateTime::ToQDate(FedDateBareme->Date());
    e.Tranches = FSrcBareme;
    e.Rubriques = FSrcRubriques;
    e.ModeleType = FchkModeleType->isEnabled() && FchkModeleType->isChecked();
    e.Categories = FSrcCategories;
    e.CatFiche = IdChoisi(FcbCatFiche, FIdFiches);
    e.CatRegl = IdChoisi(FcbCatRegl, FIdRegl);
    e.CatCompte = IdChoisi(FcbCatCompte, FIdComptes);
    e.Journal = IdChoisi(FcbJournal, FIdJournaux);
    e.Liaison = FchkLiaison->isEnabled() && FchkLiaison->isChecked();
    e.ModelesCompta = FchkModelesCompta->isEnabled() && FchkModelesCompta->isChecked();
    e.ComptePatronal = FedComptePatronal->text();
    // The namespace must be written out: inside this method the plain name finds the member
    // function, which takes no argument.
    return PaieAssistant::ConstruirePayload(e);
}

void TFrKvPaieAssistant::TerminerClick() {
    QString rapport;
    try {
        // Steps 0 to 5 are checked again whatever path led here, which also posts the cells still
        // open in the four grids just before the payload is built.
        for (int i = 0; i <= 5; ++i) {
            try {
                ValiderEtape(i);
            } catch (...) {
                FEtape = i;
                AfficherEtape();
                // Rethrown unchanged, so the outer handler still sees an Exception and shows its
                // message over the failing page. Other types go on to the caller.
                throw;
            }
        }
        const QString payload = Json::Dump(ConstruirePayload());
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(QLatin1String(PaSqlAppliquer), true);
        TKvPgParam *param = q->Params().FindParam(QStringLiteral("p"));
        // The parameter is created when the parsed statement does not already offer it.
        if (!param)
            param = q->Params().GetOrAddParam(QStringLiteral("p"));
        param->SetAsString(payload);
        q->Execute();
        if (q->RecordCount() > 0)
            rapport = q->AsString(0);
        q->Close();
    } catch (const Exception &e) {
        Prompts::ShowError(e.Message());
        // FApplique is still false, so the buttons stay in place and the user can correct the
        // entries and try again.
        return;
    }
    // Must come before AfficherEtape, which then hides the navigation buttons, turns Annuler into
    // Fermer and leaves the box alone. Set later, the report would be replaced by a new summary.
    FApplique = true;
    rapport.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    FmemoRecap->setPlainText(
        rapport + QStringLiteral("\r\n\r\n") +
        PaU("Ensuite : complétez les contrats des salariés (salaire de base, catégorie), faites vérifier les "
            "formules du modèle et les modèles comptables, puis préparez la paie dans Ressources humaines > "
            "Préparation de la paie."));
    AfficherEtape();
}

void TFrKvPaieAssistant::FermerClick() {
    // The question is asked only when leaving would drop work past the first page. On step 0, or
    // once everything is applied, the window closes straight away.
    if (!FApplique && FEtape != 0 &&
        Prompts::Confirm(PaU("Quitter l'assistant sans rien enregistrer ?")) != TPromptResult::Yes)
        return;
    // HostWindow may return null, in which case nothing is closed. The modal result is set before
    // close so that it is already in place when the window ends.
    if (TFoBase *w = HostWindow()) {
        w->SetModalResult(FApplique ? mrOk : mrCancel);
        w->close();
    }
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvPaieAssistant::TFoKvPaieAssistant(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvPaieAssistant"));
    setWindowFlag(Qt::Dialog, true);
    setWindowTitle(PaU("Ressources humaines — assistant de paie"));
    SetFormStyle(fsNormal);
    resize(1100, 680);
    // The base window's own validation button is hidden and is no longer the default, since the
    // frame has its own button for the creation and Enter should not reach a hidden one.
    ItmValider()->SetVisible(false);
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
}

TFrBaseFicheClass TFoKvPaieAssistant::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvPaieAssistant>();
}

TFrKvPaieAssistant *TFoKvPaieAssistant::Cadre() const {
    // Gives null while the window has no frame, or when the frame is of another class.
    return dynamic_cast<TFrKvPaieAssistant *>(FFrame);
}

TCustomInfoParams *TFoKvPaieAssistant::GetInfoParams() {
    // The base class answers until the frame exists; afterwards the frame's own parameters are
    // used.
    return FFrame ? FFrame->InfoParams() : TFoBase::GetInfoParams();
}

bool TFoKvPaieAssistant::Executer(QWidget *AOwner) {
    // The right is tested before anything is built, so a refused user costs neither a window nor a
    // query.
    if (!AssistantAutorise()) {
        Prompts::ShowWarning(TexteAssistantsReserves());
        return false;
    }
    // Owned here to the end of the call, so the frame can still be questioned after the window has
    // closed.
    std::unique_ptr<TFoKvPaieAssistant> w(TFoBase::Create<TFoKvPaieAssistant>(AOwner, nullptr, true));
    try {
        w->Cadre()->Initialiser();
    } catch (const Exception &e) {
        Prompts::ShowError(e.Message());
        // A state that cannot be read ends the call before the window is ever shown, and the
        // caller gets the same false as for a cancelled wizard.
        return false;
    }
    // Uses the screen the owner is on, or the primary one without an owner. If there is no screen,
    // size and position stay as they are.
    if (QScreen *ecran = AOwner ? AOwner->screen() : QGuiApplication::primaryScreen()) {
        const QRect zone = ecran->availableGeometry();
        // Shrinks the window to the usable area without ever enlarging it: on 1024 by 600, the
        // 1100 by 680 window becomes 1024 by 600. The move below centres the reduced size, so this
        // must come first.
        w->resize(std::min(w->width(), zone.width()), std::min(w->height(), zone.height()));
        w->move(zone.center() - w->rect().center());
    }
    w->Cadre()->cbEmployeur()->setFocus();
    w->ShowModal();
    // The answer comes from the frame and not from the modal result, so it is true only after a
    // successful server call, however the window was closed.
    return w->Cadre()->Applique();
}

namespace {
// The HR daily guide and the wizard centre reach the wizard through the shell's services.
const TInscription gInscriptionAssistantPaie([] {
    // The shell calls this through a function slot and gets back whether the set-up was applied,
    // without needing to know the window class.
    ServicesCommandes().AssistantPaie = [](QWidget *AOwner) { return TFoKvPaieAssistant::Executer(AOwner); };
});
} // namespace
