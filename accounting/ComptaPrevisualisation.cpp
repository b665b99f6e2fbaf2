/*
 * Previews the accounting entries a document yields under a posting model, then carries the piece
 * through draft, validation, reversal and replacement; PostgreSQL functions do the computing and
 * storing and answer in JSON. Initialiser sets the mode, period and rights, then lists the model's
 * documents or reads one piece. Answers end in AfficherApercu or AfficherPiece, which fill the
 * shared state: the kept JSON that the grid query unpacks, the ids and version tokens sent back on
 * the next write, and FNature, which steers buttons and queries. A changed document or simulation
 * choice goes through SelectionModifiee, which drops that state. The methods refuse by throwing
 * Exception, and the buttons call them through ExecuterActionCompta.
 */
#include "accounting/ComptaPrevisualisation.h"

#include "accounting/ComptaJson.h"
#include "accounting/HintComptes.h"
#include "data/KvPgSql.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <algorithm>

namespace {

// Finds a stored draft by its document and model, where PrevSqlLirePiece goes by the piece's own
// id. The JSON is cast to text because PrevReponse reads column 0 as a string.
const QString PrevSqlLireBrouillon =
    QStringLiteral("SELECT public.compta_lire_brouillon(:document,:modele,:periode)::text");
const QString PrevSqlLirePiece = QStringLiteral("SELECT public.compta_lire_piece(:piece,:periode)::text");
// The model guard: no row when the model changed since its token was read.
const QString PrevGardeModele = QStringLiteral(
    " WHERE EXISTS(SELECT 1 FROM comptapiecesmodel WHERE id=:modele AND xmin::text=:version::text)");
// xmin is the id of the transaction that wrote the current version of a row, so saving the model
// again changes it. With a token of 812 and a row since rewritten by transaction 845, EXISTS is
// false, the function is not run and no row comes back. The text is concatenated when the constant
// is initialised, so PrevGardeModele has to stay defined above it.
const QString PrevSqlPreparer =
    QStringLiteral("SELECT public.compta_preparer_brouillon(:document,:modele,:periode)::text") +
    PrevGardeModele;
// Here an empty token lifts the model check, whereas in PrevSqlPreparer an empty token matches no
// xmin and therefore gives no row.
const QString PrevSqlSimuler = QStringLiteral(
    "SELECT public.compta_previsualiser_document(:document,:modele,:periode,:negatifs,:tva_nette)::"
    "text AS resultat WHERE NULLIF(:version::text,'') IS NULL OR EXISTS(SELECT 1 FROM "
    "comptapiecesmodel WHERE id=:modele AND xmin::text=:version::text)");
// The function does not take the model, yet :modele must still be bound: the guard needs it to
// compare the token.
const QString PrevSqlPreparerRemplacement =
    QStringLiteral("SELECT public.compta_preparer_remplacement(:contrepassation,:periode)::text") +
    PrevGardeModele;
// The date travels as text and NULLIF turns an empty one into NULL before the cast, since CAST(''
// AS date) is an error. :version is the piece's token here, not the model's as in the preview
// queries.
const QString PrevSqlEnregistrer =
    QStringLiteral("SELECT public.compta_enregistrer_brouillon(:document,:modele,:periode,:empreinte,"
                   "CAST(NULLIF(:date::text,'') AS date),:regenerer,:version)::text");
// Names the reversal in place of a document and a model. The other parameters keep the names used
// in PrevSqlEnregistrer, so Enregistrer can bind them once for both queries.
const QString PrevSqlEnregistrerRemplacement =
    QStringLiteral("SELECT public.compta_enregistrer_remplacement(:contrepassation,:periode,:empreinte,\n"
                   "CAST(NULLIF(:date::text,'') AS date),:regenerer,:version)::text");
const QString PrevSqlValider = QStringLiteral(
    "SELECT public.compta_valider_piece_id(:piece,:periode,:version,CAST(NULLIF(:date::text,'') AS "
    "date))::text");
// :periode is the exercise chosen for the correction, unlike PrevSqlValider, where it is the
// exercise of the piece itself.
const QString PrevSqlContrepasser = QStringLiteral(
    "SELECT public.compta_creer_contrepassation(:piece,:periode,:version,CAST(NULLIF(:date::text,'') AS "
    "date))::text");
// The model's documents the group may see, newest first, at most 100.
const QString PrevSqlDocuments = QStringLiteral(
    "SELECT f.id, f.numfact || ' - ' || to_char(f.datefact, 'DD/MM/YYYY') || ' - ' || "
    "COALESCE(c.raisonsociale,'') AS libelle\n"
    "FROM facture f JOIN comptapiecesmodel m ON m.catfact_id = f.codecat_id\n"
    "LEFT JOIN client c ON c.id = f.codecli_id\n"
    "WHERE m.id = :modele AND f.datesuppression IS NULL\n"
    "AND f.typex IN (1, 2, 3, 4, 5, 9, 13, 14, 15, 16, 20, 22, 28, 32)\n"
    "AND f.codeperiode_id = CASE WHEN :periode::uuid IS NULL OR :periode::uuid = "
    "'00000000-0000-0000-0000-000000000000'::uuid THEN public.get_current_period_id() ELSE :periode::uuid "
    "END\n"
    "AND (velmor_runtime.dra_attrib('dra_facture', f.codecat_id) & 8) = 8\n"
    "AND (velmor_runtime.dra_attrib('dra_periodeclotures', f.codeperiode_id) & 8) = 8\n"
    "AND (c.id IS NULL OR (velmor_runtime.dra_attrib('dra_client', c.codecat_id) & 8) = 8)\n"
    "AND (f.mag_id IS NULL OR (velmor_runtime.dra_attrib('dra_magazin', f.mag_id) & 8) = 8)\n"
    "AND (f.magdest_id IS NULL OR (velmor_runtime.dra_attrib('dra_magazin', f.magdest_id) & 8) = 8)\n"
    "AND (NULLIF(:recherche::text,'') IS NULL OR "
    "strpos(lower(f.numfact || ' ' || COALESCE(c.raisonsociale,'')),lower(:recherche::text))>0)\n"
    "ORDER BY f.datefact DESC, f.id\n"
    "LIMIT 100");

// These three texts are compared with the nature_piece of the server's answers and must keep its
// spelling: they decide which buttons open and which query runs. The memo header also shows them
// as they are.
const QString PrevNatureOrigine = QStringLiteral("origine");
const QString PrevNatureContrepassation = QStringLiteral("contrepassation");
const QString PrevNatureRemplacement = QStringLiteral("remplacement");
const QString PrevCaptionSauver = QStringLiteral("Ouvrir / créer le brouillon");

// For display in questions to the user; dates sent to the server go through ComptaJson::TexteDate
// instead.
QString PrevDateAffichee(TDateTime ADate) {
    return DateTime::ToQDate(ADate).toString(QStringLiteral("dd/MM/yyyy"));
}

// An empty amount is shown as a zero with two decimals rather than as a blank, so the totals line
// of the memo keeps its shape.
QString PrevMontant(const TJsonValue &AObjet, const char *ACle) {
    const QString texte = ComptaJson::Texte(AObjet, ACle);
    return FormaterTexteMontant(texte.isEmpty() ? QStringLiteral("0") : texte, 2);
}

QPushButton *PrevBouton(QWidget *AParent, const char *ANom, const QString &ACaption, const QString &AHint) {
    auto *b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(AHint);
    return b;
}

TKvComboBox *PrevChoix(QWidget *AParent, const char *ANom, const QStringList &AItems, int ALargeur) {
    auto *c = new TKvComboBox(AParent);
    c->setObjectName(QLatin1String(ANom));
    c->setMinimumWidth(ALargeur);
    for (const QString &item : AItems)
        c->AddItem(item);
    // A filled list starts on its first item, so FNegatifs and FTva begin at 0, the pair
    // Previsualiser treats as standard. An empty list starts at -1, which DocumentChoisi and
    // PeriodeCorrection read as no choice.
    c->SetItemIndex(AItems.isEmpty() ? -1 : 0);
    return c;
}

// The first text column of an answer: empty without a row or with a null.
QString PrevReponse(TKvPgSql &AQ, bool &ALigne) {
    // ALigne separates two cases that both return an empty text: no row at all, which after a
    // guarded query means the model has changed, and a row holding null. Eof is tested first so
    // that column 0 is not read without a row.
    ALigne = !AQ.Eof();
    return ALigne && !AQ.AsIsNull(0) ? AQ.AsString(0) : QString();
}

} // namespace

TFrComptaPrevisualisation::TFrComptaPrevisualisation(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    // The window has no period filter of its own: the piece or the caller names the period.
    FSansPeriode = true;
    // The base's filter group is found by name and hidden, since the search box and choices built
    // below take its place in this window.
    for (int i = 0; i < GrpRoot()->Count(); ++i)
        if (GrpRoot()->Child(i)->Name() == QLatin1String("grpFiltres"))
            GrpRoot()->Child(i)->SetVisible(false);
    if (tridatecreation())
        tridatecreation()->SetVisible(ivNever);
    if (trierdatemodif())
        trierdatemodif()->SetVisible(ivNever);
    FNature = PrevNatureOrigine;
    Construire();
}

TFrComptaPrevisualisation::~TFrComptaPrevisualisation() = default;

void TFrComptaPrevisualisation::Construire() {
    TLayoutGroup *root = GrpRoot();
    // Position of the grid in the root group. Each insertion at grille++ pushes the grid down by
    // one: with the grid at 2, the title and the four groups take 2 to 6 and the grid ends at 7,
    // which is also the value of grille then. The extra increment further down gives 8, the slot
    // just under the grid, for the memo.
    int grille = 0;
    while (grille < root->Count() && root->Child(grille)->Name() != QLatin1String("Grid"))
        ++grille;

    FTitre = new QLabel(QStringLiteral("Prévisualisation et pièces comptables"), this);
    FTitre->setObjectName(QStringLiteral("FTitre"));
    QFont police = FTitre->font();
    police.setBold(true);
    FTitre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), FTitre, {}, grille++)->SetShowCaption(false);

    // The groups are stacked: side by side they would not fit the window's 1240 pixels.
    TLayoutGroup *document =
        root->AddGroup(QStringLiteral("grpDocument"), QStringLiteral("Document"), grille++);
    document->SetDirection(ldHorizontal);
    FRecherche = new TKvTextEdit(this);
    FRecherche->setObjectName(QStringLiteral("FRecherche"));
    FRecherche->SetTextHint(QStringLiteral("Numéro du document ou nom du tiers"));
    FRecherche->setMinimumWidth(180);
    document->AddItem(QStringLiteral("itmRecherche"), FRecherche, QStringLiteral("Recherche"));
    FBtRechercher = PrevBouton(this, "btRechercher", QStringLiteral("Rechercher (100 résultats)"),
                               QStringLiteral("Filtrer la liste des documents disponibles pour ce modèle"));
    document->AddItem(QStringLiteral("itmRechercher"), FBtRechercher)->SetShowCaption(false);
    FChoixDocument = PrevChoix(this, "FChoixDocument", {}, 300);
    document->AddItem(QStringLiteral("itmChoixDocument"), FChoixDocument, QStringLiteral("Document"))
        ->SetAlignHorz(ahClient);

    TLayoutGroup *simulation =
        root->AddGroup(QStringLiteral("grpSimulation"), QStringLiteral("Simulation"), grille++);
    simulation->SetDirection(ldHorizontal);
    FNegatifs =
        PrevChoix(this, "FNegatifs",
                  {QStringLiteral("Inverser débit/crédit"), QStringLiteral("Conserver le signe")}, 150);
    simulation->AddItem(QStringLiteral("itmNegatifs"), FNegatifs, QStringLiteral("Montants négatifs"));
    FTva = PrevChoix(
        this, "FTva",
        {QStringLiteral("TVA nette de remise globale"), QStringLiteral("TVA brute des lignes — comparaison")},
        190);
    simulation->AddItem(QStringLiteral("itmTva"), FTva, QStringLiteral("Ventilation de TVA"));
    FPrevisualiser =
        PrevBouton(this, "FPrevisualiser", QStringLiteral("Prévisualiser"),
                   QStringLiteral("Calculer l'aperçu des écritures comptables sans rien enregistrer"));
    simulation->AddItem(QStringLiteral("itmPrevisualiser"), FPrevisualiser)->SetShowCaption(false);

    FGrpBrouillon =
        root->AddGroup(QStringLiteral("grpBrouillon"), QStringLiteral("Brouillon et validation"), grille++);
    FGrpBrouillon->SetDirection(ldHorizontal);
    FSauver = PrevBouton(this, "FSauver", PrevCaptionSauver,
                         QStringLiteral("Enregistrer l'aperçu comme brouillon comptable numéroté"));
    FRegenerer =
        PrevBouton(this, "FRegenerer", QStringLiteral("Régénérer le brouillon"),
                   QStringLiteral("Recalculer le brouillon depuis les données actuelles du document et "
                                  "du modèle"));
    FDateComptable = new TKvDateEdit(this);
    FDateComptable->setObjectName(QStringLiteral("FDateComptable"));
    FValider =
        PrevBouton(this, "FValider", QStringLiteral("Valider définitivement"),
                   QStringLiteral("Valider définitivement la pièce (elle devient immuable et entre dans "
                                  "les états)"));
    FGrpBrouillon->AddItem(QStringLiteral("itmSauver"), FSauver)->SetShowCaption(false);
    FGrpBrouillon->AddItem(QStringLiteral("itmRegenerer"), FRegenerer)->SetShowCaption(false);
    FGrpBrouillon->AddItem(QStringLiteral("itmDateComptable"), FDateComptable,
                           QStringLiteral("Date comptable"));
    FGrpBrouillon->AddItem(QStringLiteral("itmValider"), FValider)->SetShowCaption(false);

    FGrpCorrection = root->AddGroup(QStringLiteral("grpCorrection"),
                                    QStringLiteral("Correction d’une pièce validée"), grille++);
    FGrpCorrection->SetDirection(ldHorizontal);
    FExerciceCorrection = PrevChoix(this, "FExerciceCorrection", {}, 140);
    FGrpCorrection->AddItem(QStringLiteral("itmExerciceCorrection"), FExerciceCorrection,
                            QStringLiteral("Exercice ouvert"));
    FDateCorrection = new TKvDateEdit(this);
    FDateCorrection->setObjectName(QStringLiteral("FDateCorrection"));
    FGrpCorrection->AddItem(QStringLiteral("itmDateCorrection"), FDateCorrection,
                            QStringLiteral("Date de correction"));
    FContrepasser =
        PrevBouton(this, "FContrepasser", QStringLiteral("Contrepasser"),
                   QStringLiteral("Créer une pièce de contrepassation inversant les écritures de cette "
                                  "pièce validée"));
    FRemplacer =
        PrevBouton(this, "FRemplacer", QStringLiteral("Préparer le remplacement"),
                   QStringLiteral("Préparer ou ouvrir la pièce de remplacement après validation de la "
                                  "contrepassation"));
    FGrpCorrection->AddItem(QStringLiteral("itmContrepasser"), FContrepasser)->SetShowCaption(false);
    FGrpCorrection->AddItem(QStringLiteral("itmRemplacer"), FRemplacer)->SetShowCaption(false);
    // These four act on a piece already displayed, so they stay closed until AfficherPiece opens
    // them by status, nature and rights. FSauver is not among them, because a chosen document is
    // enough to create a draft.
    for (QPushButton *b : {FRegenerer, FValider, FContrepasser, FRemplacer})
        b->setEnabled(false);

    // Under the grid: the totals and diagnostics.
    ++grille;
    FResultat = new TKvMemo(this);
    FResultat->setObjectName(QStringLiteral("FResultat"));
    FResultat->setReadOnly(true);
    FResultat->setMinimumHeight(110);
    FResultat->setMaximumHeight(150);
    FResultat->setPlainText(QStringLiteral("Les totaux et les diagnostics seront affichés ici."));
    root->AddItem(QStringLiteral("itmResultat"), FResultat, {}, grille++)->SetShowCaption(false);

    // The entries grid, read from the kept preview.
    TKv7PgSqlGridView *v = view();
    // A column is named after the view plus an alias of the SELECT in RequeteListe, such as
    // "debit" or "diagnostic". Renaming or adding one means changing both places together.
    auto colonne = [v](const char *ANom, const QString &ACaption) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(ANom));
        c->SetCaption(ACaption);
        return c;
    };
    // The key is an md5 computed by the query, meaningless to a reader, so it is hidden and also
    // kept out of the column customisation.
    TGridColumn *id = colonne("id", QStringLiteral("Identifiant"));
    id->SetVisible(false);
    id->SetVisibleForCustomization(false);
    FitemKey = id;
    colonne("journal", QStringLiteral("Journal"));
    colonne("regle", QStringLiteral("Règle"));
    colonne("origine", QStringLiteral("Origine"));
    TGridColumn *compte = colonne("compte", QStringLiteral("Compte"));
    colonne("auxiliaire", QStringLiteral("Auxiliaire"));
    TGridColumn *formule = colonne("montant_formule", QStringLiteral("Montant formule"));
    colonne("sens_parametre", QStringLiteral("Sens prévu"));
    TGridColumn *debit = colonne("debit", QStringLiteral("Débit"));
    TGridColumn *credit = colonne("credit", QStringLiteral("Crédit"));
    colonne("diagnostic", QStringLiteral("Diagnostic"));
    // The query extracts the amounts with ->>, so they arrive as text. Sorted as text, "100.00"
    // would come before "20.00", hence no sorting on these three columns.
    for (TGridColumn *c : {formule, debit, credit}) {
        c->SetSorting(false);
        AppliquerFormatNombreColonne(c, 1);
    }
    TComptaHintComptes::Brancher({compte});
    // The parameter is read from FApercuJson at the moment the query asks for it, not when this
    // line runs, so a reload picks up the preview kept at that time.
    v->NeedParam([this](TKvPgSql &q) { q.ParamByName(QStringLiteral("apercu"))->SetAsString(FApercuJson); });
    // In this modal window a double click opens the document, never closes the window.
    v->OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *) { GrilleCellDblClick(record); };

    // Wiring shared by the buttons. The handlers signal refusals and bad answers by throwing, so a
    // new button should be connected through this helper too rather than straight to its method.
    auto action = [this](QPushButton *b, const std::function<void()> &AHandler) {
        connect(b, &QPushButton::clicked, this, [AHandler] { ExecuterActionCompta(AHandler); });
    };
    action(FBtRechercher, [this] { ChargerDocuments(); });
    action(FPrevisualiser, [this] { Previsualiser(); });
    action(FSauver, [this] { Enregistrer(false); });
    action(FRegenerer, [this] { Enregistrer(true); });
    action(FValider, [this] { Valider(); });
    action(FContrepasser, [this] { Contrepasser(); });
    action(FRemplacer, [this] { Remplacer(); });
    // A choice made by the user invalidates the preview and the piece shown. FChargement marks the
    // changes made by the code itself; without that test, filling the list in LirePiece or
    // ChargerDocuments could reset the state being built.
    for (TKvComboBox *c : {FChoixDocument, FNegatifs, FTva})
        c->OnEditValueChanged = [this](QObject *) {
            if (!FChargement)
                SelectionModifiee();
        };
}

QString TFrComptaPrevisualisation::GetTitleForm() {
    return QStringLiteral("Détail de la pièce comptable");
}

// ---------------------------------------------------------------------------------------------
// Initialisation

void TFrComptaPrevisualisation::Initialiser(const TGUID &APeriode, const QString &) {
    // The base's entry point, with no model, document or piece: it ends in the document list.
    Initialiser(TGUID::Empty(), APeriode, QString(), false, TGUID::Empty(), TGUID::Empty());
}

// Both the windows' static methods and OuvrirPiece come through here, so the frame can be
// initialised again while it is open. APiece takes precedence over ADocument in LirePiece; with
// neither, the user picks from the list. The arguments are copies, so clearing the fields below
// cannot alter them.
void TFrComptaPrevisualisation::Initialiser(TGUID AModele, TGUID APeriode, QString AVersion, bool ATestMode,
                                            TGUID ADocument, TGUID APiece) {
    // While this is false Actualiser returns at once, so a refresh arriving during the base's
    // initialisation does not load documents before the rights and mode are settled.
    FPrevInitialise = false;
    FChargement = true;
    FDocuments.clear();
    FChoixDocument->ClearItems();
    FChoixDocument->SetItemIndex(-1);
    FChargement = false;
    FTestMode = ATestMode;
    // Called by hand because FChargement silenced the combo while its list was emptied. It has to
    // follow the assignment of FTestMode, which it reads to set the buttons and the date.
    SelectionModifiee();
    FChargement = true;
    FNegatifs->SetItemIndex(0);
    FTva->SetItemIndex(0);
    FChargement = false;

    FModele = AModele;
    FPeriodeId = APeriode;
    // Must precede the base's Initialiser, which loads the rights and the grid for the period held
    // in InfoParams. An empty APeriode leaves that period as it is.
    if (!APeriode.IsEmpty() && APeriode != InfoParams()->CodePeriode())
        InfoParams()->SetCodePeriode(APeriode);
    FVersion = AVersion;
    // The rights (without 'consulter' the base refuses), the grid, then this frame's state.
    TFrComptaListeBase::Initialiser(APeriode, {});
    // Test mode switches both rights off whatever the user holds. Enregistrer and Valider check
    // them again, so a write is refused there even if a button were left enabled.
    FPeutGenererPiece = !ATestMode && PeutGenerer();
    FPeutValiderPiece = !ATestMode && PeutValider();
    FPrevInitialise = true;

    FGrpBrouillon->SetVisible(!ATestMode);
    FGrpCorrection->SetVisible(!ATestMode);
    // SelectionModifiee ran above with the rights of the previous initialisation; the button is
    // set again now that the new ones are known.
    FSauver->setEnabled(FPeutGenererPiece);
    FDateComptable->setEnabled(!ATestMode);
    if (ATestMode) {
        // In Qt, window() returns the widget itself when it has no enclosing window; the frame's
        // own title is then left alone.
        if (QWidget *fenetre = window(); fenetre && fenetre != this)
            fenetre->setWindowTitle(QStringLiteral("Test du modèle comptable — lecture seule"));
        FTitre->setText(QStringLiteral("Test du modèle — lecture seule"));
        DefinirMemo(QStringLiteral(
            "Test du paramétrage uniquement. Les opérations sont accessibles depuis le volet Comptabilité."));
    }
    if (ADocument.IsEmpty() && APiece.IsEmpty()) {
        ChargerDocuments();
        return;
    }
    LirePiece(ADocument, APiece);
}

// Reads one stored piece, by its id when APiece is given, otherwise as the draft of ADocument
// under FModele. FPeriodeId must be set beforehand, as both queries bind it. Ends in
// AfficherPiece, which replaces the model, period and tokens with those of the piece.
void TFrComptaPrevisualisation::LirePiece(const TGUID &ADocument, const TGUID &APiece) {
    std::unique_ptr<TKvPgSql> q;
    if (APiece.IsEmpty()) {
        q = TKvPgSql::CreateRead(PrevSqlLireBrouillon, true);
        q->ParamByName(QStringLiteral("document"))->SetAsGuid(ADocument);
        q->ParamByName(QStringLiteral("modele"))->SetAsGuid(FModele);
    } else {
        q = TKvPgSql::CreateRead(PrevSqlLirePiece, true);
        q->ParamByName(QStringLiteral("piece"))->SetAsGuid(APiece);
    }
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FPeriodeId);
    q->Execute();
    bool ligne = false;
    TJsonValue piece;
    if (!ComptaJson::EssayerObjet(PrevReponse(*q, ligne), piece))
        throw Exception(QStringLiteral("Pièce comptable introuvable."));
    // at() throws on a missing key, so a piece without a preview, or a preview without a document,
    // is turned into a JSON null here.
    const TJsonValue apercu = piece.contains("apercu") ? piece.at("apercu") : TJsonValue();
    const TJsonValue doc =
        apercu.is_object() && apercu.contains("document") ? apercu.at("document") : TJsonValue();
    // The list is reduced to the piece's own document, selected, so that DocumentChoisi answers
    // for the piece and the later save or validation finds a document. FChargement stays up
    // meanwhile, otherwise the selection could be taken for a user's change.
    FChargement = true;
    FDocuments.clear();
    FChoixDocument->ClearItems();
    FDocuments.append(ComptaJson::Guid(piece, "document_id"));
    FChoixDocument->AddItem(ComptaJson::Texte(doc, "numero") + QStringLiteral(" — ") +
                            ComptaJson::Texte(doc, "tiers"));
    FChoixDocument->SetItemIndex(0);
    FChargement = false;
    AfficherPiece(piece);
}

TGUID TFrComptaPrevisualisation::DocumentChoisi() const {
    // FDocuments runs parallel to the combo's items: item i stands for FDocuments[i]. The two must
    // be cleared and filled together; an index of -1 or past the end gives an empty id.
    const int i = FChoixDocument->ItemIndex();
    return i >= 0 && i < FDocuments.size() ? FDocuments.at(i) : TGUID::Empty();
}

// ---------------------------------------------------------------------------------------------
// Documents and selection

void TFrComptaPrevisualisation::ChargerDocuments() {
    // Emptied before the query runs, so a failing query leaves an empty list and not documents of
    // an earlier search.
    FChargement = true;
    FDocuments.clear();
    FChoixDocument->ClearItems();
    FChoixDocument->SetItemIndex(-1);
    FChargement = false;
    auto q = TKvPgSql::CreateRead(PrevSqlDocuments, true);
    q->ParamByName(QStringLiteral("modele"))->SetAsGuid(FModele);
    // For an empty period the query falls back on the server's current one through
    // get_current_period_id().
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FPeriodeId);
    // The query looks for the text with strpos on lowered strings: "f12" finds a document numbered
    // F1204, and % or _ are ordinary characters. Once trimmed, an empty search lifts the filter.
    q->ParamByName(QStringLiteral("recherche"))->SetAsString(FRecherche->text().trimmed());
    q->Execute();
    FChargement = true;
    FChoixDocument->BeginUpdate();
    for (; !q->Eof(); q->Next()) {
        FDocuments.append(q->AsUuid(0));
        FChoixDocument->AddItem(q->AsString(1));
    }
    // Nothing is preselected, even for a single result. The user's own choice is what triggers
    // SelectionModifiee and clears whatever was displayed before.
    FChoixDocument->SetItemIndex(-1);
    FChoixDocument->EndUpdate();
    FChargement = false;
    if (FDocuments.isEmpty())
        DefinirMemo(QStringLiteral(
            "Aucun document de cette catégorie dans l’exercice consulté, avec vos droits actuels."));
}

// Returns to the state of a document not yet previewed: no kept preview, no piece, no follow-up,
// nature back to origin. The model, its token and the period are kept, since they hold for the
// next document too. Initialiser relies on this method for the same cleaning.
void TFrComptaPrevisualisation::SelectionModifiee() {
    ViderGrille();
    FEmpreinte.clear();
    FVersionPiece.clear();
    FPiece = TGUID::Empty();
    FPieceSource = TGUID::Empty();
    FRemplacementDe = TGUID::Empty();
    FSuivante = TGUID::Empty();
    FPeriodeSuivante = TGUID::Empty();
    FNature = PrevNatureOrigine;
    for (QPushButton *b : {FContrepasser, FRemplacer, FRegenerer, FValider})
        b->setEnabled(false);
    FSauver->setText(PrevCaptionSauver);
    FSauver->setEnabled(!FTestMode && FPeutGenererPiece);
    FPrevisualiser->setEnabled(true);
    FNegatifs->setEnabled(true);
    FTva->setEnabled(true);
    FDateComptable->setEnabled(!FTestMode);
    // An empty date lets the next preview propose the document's own; Previsualiser does not
    // replace a date already there.
    FDateComptable->SetDate(NullDate);
    DefinirMemo(
        QStringLiteral("Sélection modifiée : cliquez sur Prévisualiser pour calculer un nouvel aperçu."));
}

// ---------------------------------------------------------------------------------------------
// Preview

bool TFrComptaPrevisualisation::ModeRemplacement() const {
    // Covers two stages of a replacement: one already stored, known by its nature, and one being
    // prepared by Remplacer, known by FRemplacementDe. Previsualiser and Enregistrer then take the
    // reversal's id from FRemplacementDe if set, otherwise from FPieceSource.
    return FNature == PrevNatureRemplacement || !FRemplacementDe.IsEmpty();
}

// Computes an aperçu through a read query, in one of three ways: replacement of a reversed piece,
// standard draft, or free simulation. The result goes to AfficherApercu, and its fingerprint is
// kept for Enregistrer.
void TFrComptaPrevisualisation::Previsualiser() {
    const TGUID document = DocumentChoisi();
    if (document.IsEmpty())
        throw Exception(QStringLiteral("Choisissez un document dans la liste."));
    // Dropped before anything can fail, so that a failed calculation never leaves the fingerprint
    // of an older preview to be sent with a save.
    FEmpreinte.clear();
    // The grid is about to show a fresh calculation and no longer the stored piece, so validating
    // or correcting is closed until AfficherPiece runs again. FRegenerer is left as it was:
    // previewing then regenerating is the path the draft's note describes.
    for (QPushButton *b : {FValider, FContrepasser, FRemplacer})
        b->setEnabled(false);
    ViderGrille();
    DefinirMemo(QStringLiteral("Calcul de l’aperçu en cours…"));
    if (FNature == PrevNatureContrepassation)
        throw Exception(QStringLiteral(
            "La contrepassation reprend les écritures enregistrées : aucun recalcul depuis le document."));
    // The first item of both combos is the accounting treatment a draft uses. Any other pair goes
    // to the simulation: "Conserver le signe" with net VAT, for example, sends negatifs =
    // "conserver" and tva_nette = true. AfficherApercu's last line then sends the user back to the
    // standard pair to create a draft.
    const bool standard = FNegatifs->ItemIndex() == 0 && FTva->ItemIndex() == 0;
    std::unique_ptr<TKvPgSql> q;
    if (ModeRemplacement()) {
        q = TKvPgSql::CreateRead(PrevSqlPreparerRemplacement, true);
        q->ParamByName(QStringLiteral("contrepassation"))
            ->SetAsGuid(FRemplacementDe.IsEmpty() ? FPieceSource : FRemplacementDe);
    } else if (standard) {
        q = TKvPgSql::CreateRead(PrevSqlPreparer, true);
        q->ParamByName(QStringLiteral("document"))->SetAsGuid(document);
    } else {
        q = TKvPgSql::CreateRead(PrevSqlSimuler, true);
        q->ParamByName(QStringLiteral("document"))->SetAsGuid(document);
        q->ParamByName(QStringLiteral("negatifs"))
            ->SetAsString(FNegatifs->ItemIndex() == 0 ? QStringLiteral("inverser")
                                                      : QStringLiteral("conserver"));
        q->ParamByName(QStringLiteral("tva_nette"))->SetAsBoolean(FTva->ItemIndex() == 0);
    }
    // Bound for all three queries, which each use the model, the period and the model's token.
    q->ParamByName(QStringLiteral("modele"))->SetAsGuid(FModele);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FPeriodeId);
    q->ParamByName(QStringLiteral("version"))->SetAsString(FVersion);
    q->Execute();
    bool ligne = false;
    const QString texte = PrevReponse(*q, ligne);
    // Without a row the guard has rejected the token, so the user is told to reopen the window; an
    // empty or malformed answer gets the other message below.
    if (!ligne)
        throw Exception(QStringLiteral(
            "Le modèle a changé : fermez cette fenêtre puis actualisez la liste avant de la rouvrir."));
    const TJsonValue apercu =
        ComptaJson::LireObjet(texte, QStringLiteral("Réponse de prévisualisation invalide."));
    AfficherApercu(apercu);
    FEmpreinte = ComptaJson::Texte(apercu, "empreinte");
    // Proposes the document's date when the field is empty. A date typed by the user, read from
    // the piece or set by Remplacer stays. A text shorter than 10 characters is taken as no date.
    if (FDateComptable->IsNull()) {
        const QString date =
            ComptaJson::Texte(apercu.contains("document") ? apercu.at("document") : TJsonValue(), "date");
        if (date.size() >= 10)
            FDateComptable->SetDate(ComptaJson::Date(date));
    }
}

// Writes the memo and loads the grid from one aperçu, freshly computed or stored with a piece. It
// replaces the memo's whole text, so a caller wanting more lines has to add them afterwards, as
// AfficherPiece and Remplacer do.
void TFrComptaPrevisualisation::AfficherApercu(const TJsonValue &AApercu) {
    ViderGrille();
    QStringList lignes;
    const TJsonValue doc =
        AApercu.is_object() && AApercu.contains("document") ? AApercu.at("document") : TJsonValue();
    lignes << QStringLiteral("Document prévisualisé : ") + ComptaJson::Texte(doc, "numero") +
                  QStringLiteral(" — ") + ComptaJson::Texte(doc, "tiers");
    const QString avertissement = ComptaJson::Texte(AApercu, "avertissement");
    if (!avertissement.isEmpty())
        lignes << avertissement;
    if (AApercu.is_object() && AApercu.contains("modeles") && AApercu.at("modeles").is_array())
        for (const TJsonValue &m : AApercu.at("modeles")) {
            lignes << ComptaJson::Texte(m, "libelle") + QStringLiteral(" — ") +
                          ComptaJson::Texte(m, "journal");
            // JSON values are compared in text form; the warning needs an explicit false, and a
            // model without that information is not reported as inactive.
            if (ComptaJson::Texte(m, "actif") == QLatin1String("false"))
                lignes << QStringLiteral("Modèle inactif : test de paramétrage uniquement.");
            lignes << QStringLiteral(
                          "Totaux des lignes sans erreur : débit %1 ; crédit %2 ; écart %3 ; lignes en "
                          "erreur : %4")
                          .arg(PrevMontant(m, "total_debit"), PrevMontant(m, "total_credit"),
                               PrevMontant(m, "ecart"), ComptaJson::Texte(m, "erreurs"));
        }
    // Must be set after ViderGrille, which clears it, and before ChargerGrille, which does nothing
    // while it is empty. A null aperçu becomes the text "null": 'modeles' is then NULL in the
    // query and the grid gets no rows.
    FApercuJson = QString::fromStdString(AApercu.dump());
    ChargerGrille();
    lignes << QStringLiteral(
        "La recherche et les filtres de grille portent sur les lignes affichées ; les totaux "
        "et diagnostics ci-dessus concernent l’aperçu complet.");
    lignes << (ComptaJson::Texte(AApercu, "arrondi_applique") == QLatin1String("true")
                   ? QStringLiteral(
                         "Montants arrondis à 2 décimales par ligne ; aucun ajustement automatique.")
                   : QStringLiteral("Comparaison sans arrondi comptable ; prévisualisez en TVA nette avec "
                                    "inversion des négatifs pour créer un brouillon."));
    DefinirMemo(lignes.join(u'\n'));
}

// ---------------------------------------------------------------------------------------------
// Grid

QString TFrComptaPrevisualisation::RequeteListe() {
    if (FApercuJson.isEmpty())
        return {};
    // Unfolds the JSON into one row per model and line; mn and ln are their positions, counted
    // from 1. The id hashes the model's id with both positions, so the second line of the first
    // model (mn 1, ln 2) keeps its key when the same preview is reloaded. md5 gives 32 hexadecimal
    // digits, which PostgreSQL accepts as a uuid. A model without lines yields no row, though the
    // memo still lists it.
    return QStringLiteral(
        "SELECT md5(jsonb_build_array(m->>'id',mn,ln)::text)::uuid AS id, m->>'codejournal' AS journal,\n"
        "l->>'libelle' AS regle, l->>'origine' AS origine, l->>'compte' AS compte, l->>'auxiliaire' AS "
        "auxiliaire,\n"
        "l->>'montant_formule' AS montant_formule, l->>'sens_parametre' AS sens_parametre, l->>'debit' AS "
        "debit,\n"
        "l->>'credit' AS credit, l->>'erreur' AS diagnostic\n"
        "FROM jsonb_array_elements(CAST(:apercu AS jsonb)->'modeles') WITH ORDINALITY AS mm(m, mn)\n"
        "CROSS JOIN LATERAL jsonb_array_elements(m->'lignes') WITH ORDINALITY AS ll(l, ln)\n"
        "ORDER BY mn, ln");
}

// Runs the query on the preview already kept; the accounting functions are not called again.
void TFrComptaPrevisualisation::ChargerGrille() {
    if (FApercuJson.isEmpty())
        return;
    view()->BeginBestFitUpdate();
    ChargerListe(RequeteListe());
    view()->EndBestFitUpdate();
}

void TFrComptaPrevisualisation::ApresChargement() {
    view()->ApplyBestFit();
}

void TFrComptaPrevisualisation::ViderGrille() {
    // Emptied first: RequeteListe then returns no SQL, so a reload in between cannot bring the old
    // entries back.
    FApercuJson.clear();
    view()->SetSQL({});
    view()->CloseSql();
}

// With a preview on hand the grid is simply reloaded from it, and the stored piece is not read
// again. The document list is refreshed only if there is neither a preview nor a piece; a piece
// whose preview has just been cleared is left alone.
void TFrComptaPrevisualisation::Actualiser(const TGUID &) {
    if (!FPrevInitialise)
        return;
    if (!FApercuJson.isEmpty())
        ChargerGrille();
    else if (FPiece.IsEmpty() && FVersionPiece.isEmpty())
        ChargerDocuments();
}

// ---------------------------------------------------------------------------------------------
// Pieces

void TFrComptaPrevisualisation::AfficherPiece(const TJsonValue &APiece) {
    // First, because it rewrites the memo that the last line of this method reads back, and
    // because it leaves the piece's fields untouched.
    AfficherApercu(APiece.is_object() && APiece.contains("apercu") ? APiece.at("apercu") : TJsonValue());
    FPiece = ComptaJson::Guid(APiece, "id");
    FPieceSource = ComptaJson::Guid(APiece, "piece_source_id");
    // A stored replacement is recognised by its nature and names its reversal in FPieceSource, so
    // the marker set by Remplacer is no longer needed.
    FRemplacementDe = TGUID::Empty();
    FModele = ComptaJson::Guid(APiece, "modele_id");
    FPeriodeId = ComptaJson::Guid(APiece, "periode_id");
    FNature = ComptaJson::Texte(APiece, "nature_piece");
    // The model's token now comes from the piece and guards the next preview, while FVersionPiece
    // goes with the next save, validation or reversal. The two must not be swapped.
    FVersion = ComptaJson::Texte(APiece, "modele_version");
    FVersionPiece = ComptaJson::Texte(APiece, "version");
    // A fingerprint belongs to a preview computed in this window; the next Previsualiser supplies
    // a new one.
    FEmpreinte.clear();
    const bool brouillon = ComptaJson::Texte(APiece, "statut") == QLatin1String("brouillon");
    const bool reversal = FNature == PrevNatureContrepassation;

    // A reversal mirrors entries already stored, so it cannot be recomputed from the document:
    // regenerating, saving and previewing are closed for it, as Enregistrer and Previsualiser also
    // refuse. Validating it is still possible while it is a draft.
    FRegenerer->setEnabled(brouillon && FPeutGenererPiece && !reversal);
    FSauver->setEnabled(FPeutGenererPiece && !reversal);
    FSauver->setText(FNature == PrevNatureRemplacement ? QStringLiteral("Ouvrir le remplacement")
                                                       : PrevCaptionSauver);
    FPrevisualiser->setEnabled(!reversal);
    FChargement = true;
    // Both choices apply to origin pieces alone, since the replacement query does not take them.
    FNegatifs->setEnabled(FNature == PrevNatureOrigine);
    FTva->setEnabled(FNature == PrevNatureOrigine);
    FChargement = false;
    FValider->setEnabled(brouillon && FPeutValiderPiece);
    // Either right opens the date of a draft, because both saving and validating send it. Once
    // validated, the date is shown but cannot be edited.
    FDateComptable->setEnabled(brouillon && (FPeutGenererPiece || FPeutValiderPiece));
    const QString date = ComptaJson::Texte(APiece, "date_comptable");
    FDateComptable->SetDate(date.size() >= 10 ? ComptaJson::Date(date) : NullDate);

    QString entete = QStringLiteral("Pièce ") + ComptaJson::Texte(APiece, "numero") + QStringLiteral(" — ") +
                     FNature + QStringLiteral(" — ") + ComptaJson::Texte(APiece, "statut") +
                     QStringLiteral(" — date comptable ") + date;
    const QString source = ComptaJson::Texte(APiece, "piece_source_numero");
    if (!source.isEmpty())
        entete += QStringLiteral("\nPièce source : ") + source;

    FContrepasser->setEnabled(!brouillon && FPeutGenererPiece && !reversal);
    FRemplacer->setEnabled(!brouillon && FPeutGenererPiece && reversal);
    // The next link of the correction chain. If piece P is reversed by C and C replaced by R,
    // opening P makes FSuivante C and its button "Ouvrir contrepassation"; opening C makes it R
    // and offers "Ouvrir le remplacement". When it is empty the same buttons create that next
    // piece.
    FSuivante = ComptaJson::Guid(APiece, reversal ? "remplacement_id" : "contrepassation_id");
    FPeriodeSuivante =
        ComptaJson::Guid(APiece, reversal ? "remplacement_periode_id" : "contrepassation_periode_id");
    FContrepasser->setText(FSuivante.IsEmpty() ? QStringLiteral("Contrepasser")
                                               : QStringLiteral("Ouvrir contrepassation"));
    FRemplacer->setText(FSuivante.IsEmpty() ? QStringLiteral("Préparer le remplacement")
                                            : QStringLiteral("Ouvrir le remplacement"));
    if (!FSuivante.IsEmpty()) {
        // Opening the follow-up needs neither the draft state nor the generation right.
        FContrepasser->setEnabled(!FTestMode && !reversal);
        FRemplacer->setEnabled(!FTestMode && reversal);
    }
    // Needs FPeriodeId, set above from the piece, to preselect its exercise.
    ChargerExercices();

    QString note;
    if (brouillon)
        note = reversal
                   ? QStringLiteral("Inversion des écritures d’origine. Vérifiez puis validez cette "
                                    "contrepassation.")
                   : QStringLiteral("Brouillon enregistré. Pour actualiser ses lignes : Prévisualiser, puis "
                                    "Régénérer. La validation fige la pièce.");
    else
        note = QStringLiteral("Validée le ") + ComptaJson::Texte(APiece, "validee_le") +
               QStringLiteral(" — utilisateur ") + ComptaJson::Texte(APiece, "validee_utilisateur") +
               QStringLiteral(". Pièce figée.");
    // Puts the piece's header above and its status note below the preview text that AfficherApercu
    // left in the memo.
    DefinirMemo(entete + u'\n' + FResultat->toPlainText() + u'\n' + note);
}

// Fills the exercises in which a correction may be dated. FExercices runs parallel to the combo,
// like FDocuments, and the correction date starts empty so that the user has to give one.
void TFrComptaPrevisualisation::ChargerExercices() {
    FExercices.clear();
    FExerciceCorrection->ClearItems();
    FExerciceCorrection->SetItemIndex(-1);
    FDateCorrection->SetDate(NullDate);
    if (FTestMode)
        return;
    int index = -1;
    // The size is read before the append, so it is the position the exercise is about to take:
    // with A then B open and a piece of B, index becomes 1. If the piece's exercise is not open,
    // index stays at -1 and PeriodeCorrection asks for a choice.
    for (const TComptaPeriodeOuverte &p : ComptaSession::PeriodesOuvertesCorrection()) {
        if (p.Id == FPeriodeId)
            index = int(FExercices.size());
        FExercices.append(p.Id);
        FExerciceCorrection->AddItem(p.Nom);
    }
    FExerciceCorrection->SetItemIndex(index);
}

// Stores the draft or replacement, or regenerates it when ARegenerer is true, then shows the piece
// the server returns. That display renews FVersionPiece, so the next action sends the token of
// what was just stored.
void TFrComptaPrevisualisation::Enregistrer(bool ARegenerer) {
    if (FTestMode || !FPeutGenererPiece)
        throw Exception(QStringLiteral("Génération comptable non autorisée."));
    const TGUID document = DocumentChoisi();
    if (document.IsEmpty())
        throw Exception(QStringLiteral("Choisissez un document."));
    // A filled FVersionPiece is the sign that a stored piece is open; a preview alone does not set
    // it.
    if (ARegenerer && FVersionPiece.isEmpty())
        throw Exception(QStringLiteral("Ouvrez le brouillon avant de le régénérer."));
    if (FNature == PrevNatureContrepassation)
        throw Exception(QStringLiteral("Une contrepassation ne peut pas être régénérée depuis le document."));
    std::unique_ptr<TKvPgSql> q;
    if (ModeRemplacement()) {
        q = TKvPgSql::CreateWrite(PrevSqlEnregistrerRemplacement, true);
        q->ParamByName(QStringLiteral("contrepassation"))
            ->SetAsGuid(FRemplacementDe.IsEmpty() ? FPieceSource : FRemplacementDe);
    } else {
        q = TKvPgSql::CreateWrite(PrevSqlEnregistrer, true);
        q->ParamByName(QStringLiteral("document"))->SetAsGuid(document);
        q->ParamByName(QStringLiteral("modele"))->SetAsGuid(FModele);
    }
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FPeriodeId);
    // Empty if no preview has been computed since the piece was displayed or the selection
    // changed.
    q->ParamByName(QStringLiteral("empreinte"))->SetAsString(FEmpreinte);
    // Empty for a draft or replacement not yet stored.
    q->ParamByName(QStringLiteral("version"))->SetAsString(FVersionPiece);
    q->ParamByName(QStringLiteral("regenerer"))->SetAsBoolean(ARegenerer);
    q->ParamByName(QStringLiteral("date"))
        ->SetAsString(FDateComptable->IsNull() ? QString() : ComptaJson::TexteDate(FDateComptable->Date()));
    q->Execute();
    bool ligne = false;
    AfficherPiece(
        ComptaJson::LireObjet(PrevReponse(*q, ligne), QStringLiteral("Réponse de sauvegarde invalide.")));
}

void TFrComptaPrevisualisation::Valider() {
    if (FTestMode || !FPeutValiderPiece)
        throw Exception(QStringLiteral("Validation comptable non autorisée."));
    // The document is tested as well as the piece, because a new search clears the choice without
    // clearing FVersionPiece.
    if (DocumentChoisi().IsEmpty() || FVersionPiece.isEmpty())
        throw Exception(QStringLiteral("Ouvrez le brouillon à valider."));
    if (FDateComptable->IsNull())
        throw Exception(QStringLiteral("Renseignez la date comptable."));
    // Read once, before the question, so that the date the user confirms is the very one sent to
    // the server.
    const TDateTime date = FDateComptable->Date();
    if (Prompts::Confirm(
            QStringLiteral("Valider définitivement la pièce affichée à la date du %1 ? Ses écritures "
                           "seront figées.")
                .arg(PrevDateAffichee(date))) != TPromptResult::Yes)
        return;
    auto q = TKvPgSql::CreateWrite(PrevSqlValider, true);
    q->ParamByName(QStringLiteral("piece"))->SetAsGuid(FPiece);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FPeriodeId);
    q->ParamByName(QStringLiteral("version"))->SetAsString(FVersionPiece);
    q->ParamByName(QStringLiteral("date"))->SetAsString(ComptaJson::TexteDate(date));
    q->Execute();
    bool ligne = false;
    AfficherPiece(
        ComptaJson::LireObjet(PrevReponse(*q, ligne), QStringLiteral("Réponse de validation invalide.")));
}

// Shared start of Contrepasser and Remplacer. Returns the index in FExercices of the chosen
// exercise, or -1 when the follow-up already existed and has been opened instead; the caller must
// then stop, since the frame now shows another piece. ADate completes the refusal message.
int TFrComptaPrevisualisation::PeriodeCorrection(const QString &ADate) {
    // Comes before the test of the right: opening an existing follow-up is a mere reading, allowed
    // without the right to generate.
    if (!FSuivante.IsEmpty()) {
        OuvrirPiece(FSuivante, FPeriodeSuivante);
        return -1;
    }
    if (!FPeutGenererPiece)
        throw Exception(QStringLiteral("Génération comptable non autorisée."));
    const int periode = FExerciceCorrection->ItemIndex();
    if (periode < 0 || periode >= FExercices.size() || FDateCorrection->IsNull())
        throw Exception(QStringLiteral("Choisissez l’exercice ouvert et %1.").arg(ADate));
    return periode;
}

// Creates the reversal as a draft in the chosen exercise, then opens it in this same window, where
// it still has to be validated.
void TFrComptaPrevisualisation::Contrepasser() {
    if (FTestMode || FPiece.IsEmpty())
        throw Exception(QStringLiteral("Contrepassation non autorisée."));
    const int periode = PeriodeCorrection(QStringLiteral("la date de correction"));
    if (periode < 0)
        return;
    if (Prompts::Confirm(QStringLiteral("Créer le brouillon de contrepassation au %1 dans %2 ? Les débits et "
                                        "crédits de la pièce seront inversés.")
                             .arg(PrevDateAffichee(FDateCorrection->Date()),
                                  FExerciceCorrection->ItemText(periode))) != TPromptResult::Yes)
        return;
    auto q = TKvPgSql::CreateWrite(PrevSqlContrepasser, true);
    q->ParamByName(QStringLiteral("piece"))->SetAsGuid(FPiece);
    // The exercise of the correction, which may differ from FPeriodeId, the exercise of the piece.
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FExercices.at(periode));
    q->ParamByName(QStringLiteral("version"))->SetAsString(FVersionPiece);
    q->ParamByName(QStringLiteral("date"))->SetAsString(ComptaJson::TexteDate(FDateCorrection->Date()));
    q->Execute();
    bool ligne = false;
    const TJsonValue r =
        ComptaJson::LireObjet(PrevReponse(*q, ligne), QStringLiteral("Réponse de contrepassation invalide."));
    // The answer is used for its id and period; the full piece is then read by LirePiece.
    OuvrirPiece(ComptaJson::Guid(r, "id"), ComptaJson::Guid(r, "periode_id"));
}

// Starts from a reversal and turns the frame into a replacement in preparation: fields first,
// preview next. If the preview fails, the frame stays in replacement mode and Prévisualiser can be
// clicked again.
void TFrComptaPrevisualisation::Remplacer() {
    if (FTestMode || FNature != PrevNatureContrepassation)
        throw Exception(QStringLiteral("Remplacement non autorisé."));
    const int periode = PeriodeCorrection(QStringLiteral("la date du remplacement"));
    if (periode < 0)
        return;
    // Nothing is written yet: the replacement exists once "Créer le remplacement" stores it.
    FRemplacementDe = FPiece;
    FPieceSource = FPiece;
    // Emptied after its id has been copied to the two fields above. The replacement has no id of
    // its own until Enregistrer stores it.
    FPiece = TGUID::Empty();
    FPeriodeId = FExercices.at(periode);
    // Has to change before the preview, which refuses the reversal nature.
    FNature = PrevNatureRemplacement;
    // The reversal's token must not go out with the new piece; left empty, it also makes
    // Enregistrer refuse a regeneration.
    FVersionPiece.clear();
    // Set before the preview, which would otherwise fill the empty field with the document's
    // original date.
    FDateComptable->SetDate(FDateCorrection->Date());
    FDateComptable->setEnabled(true);
    FPrevisualiser->setEnabled(true);
    // No test of the right is needed here: PeriodeCorrection returns an index only after checking
    // it.
    FSauver->setEnabled(true);
    FSauver->setText(QStringLiteral("Créer le remplacement"));
    for (QPushButton *b : {FRegenerer, FValider, FContrepasser, FRemplacer})
        b->setEnabled(false);
    Previsualiser();
    // Appended after the preview, which rewrites the memo.
    AjouterMemo(QStringLiteral("Remplacement à créer après vérification : utilisez Créer le remplacement. La "
                               "contrepassation reste figée."));
}

// The ids are taken by value on purpose: PeriodeCorrection passes FSuivante and FPeriodeSuivante,
// which SelectionModifiee empties during Initialiser. Through references, the piece to open would
// be lost midway. Test mode is passed as false, and both callers refuse it beforehand.
void TFrComptaPrevisualisation::OuvrirPiece(TGUID APiece, TGUID APeriode) {
    Initialiser(TGUID::Empty(), APeriode, QString(), false, TGUID::Empty(), APiece);
}

// ---------------------------------------------------------------------------------------------
// Memo, double click, closing

void TFrComptaPrevisualisation::DefinirMemo(const QString &ATexte) {
    FResultat->setPlainText(ATexte);
}

void TFrComptaPrevisualisation::AjouterMemo(const QString &ALigne) {
    FResultat->appendPlainText(ALigne);
}

void TFrComptaPrevisualisation::GrilleCellDblClick(int ARecordIndex) {
    // A negative index means the click hit no record.
    if (ARecordIndex < 0)
        return;
    Messenger()->Post(WM_OUVRIR, 0, Qt::LeftButton);
}

// Opens the source document chosen in the combo, not the entry that was clicked: all rows of the
// grid come from that one document. Returns false when none is chosen; the mouse button plays no
// part.
bool TFrComptaPrevisualisation::OuvrirEnregistrement(int) {
    const TGUID document = DocumentChoisi();
    if (document.IsEmpty())
        return false;
    ExecuterActionCompta([&] { OpenDocumentModal(document); });
    return true;
}

void TFrComptaPrevisualisation::Cancel(TCloseAction &Action) {
    // Nothing is kept on the client: the window only hides.
    TFrComptaListeBase::Cancel(Action);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaPrevisualisation::TFoComptaPrevisualisation(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — pièce"));
    resize(1240, 760);
}

TFrBaseFicheClass TFoComptaPrevisualisation::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaPrevisualisation>();
}

// The cast holds because GetFrameClass names this very frame class; the two must change together.
TFrComptaPrevisualisation *TFoComptaPrevisualisation::Previsualisation() const {
    return static_cast<TFrComptaPrevisualisation *>(Cadre());
}

void TFoComptaPrevisualisation::FormShow() {
    // The size asked for in the constructor may exceed a small screen, so the window is fitted
    // before the base shows it.
    TenirDansEcran();
    TFoComptaBase::FormShow();
}

// Opens a stored piece by its id. No model or token is given, as AfficherPiece takes them from the
// piece.
int TFoComptaPrevisualisation::ExecuterPiece(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode) {
    return ExecuterFenetreModaleCompta<TFoComptaPrevisualisation>(
        AOwner, [&](TFoComptaPrevisualisation &AFenetre) {
            AFenetre.Previsualisation()->Initialiser(TGUID::Empty(), APeriode, QString(), false,
                                                     TGUID::Empty(), APiece);
        });
}

// Opens the test of a model, the one entry that passes true for test mode: documents can be
// previewed, but nothing can be saved, validated or corrected.
int TFoComptaPrevisualisation::Executer(QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode,
                                        const QString &AVersion) {
    return ExecuterFenetreModaleCompta<TFoComptaPrevisualisation>(
        AOwner, [&](TFoComptaPrevisualisation &AFenetre) {
            AFenetre.Previsualisation()->Initialiser(AModele, APeriode, AVersion, true, TGUID::Empty(),
                                                     TGUID::Empty());
        });
}

// Opens the draft of a given document under a model, with the user's real rights. With an empty
// ADocument, Initialiser shows the list of documents instead.
int TFoComptaPrevisualisation::ExecuterOperation(QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode,
                                                 const QString &AVersion, const TGUID &ADocument) {
    return ExecuterFenetreModaleCompta<TFoComptaPrevisualisation>(
        AOwner, [&](TFoComptaPrevisualisation &AFenetre) {
            AFenetre.Previsualisation()->Initialiser(AModele, APeriode, AVersion, false, ADocument,
                                                     TGUID::Empty());
        });
}
