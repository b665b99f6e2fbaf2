/*
 * Edits one manual accounting entry in a modal window. The lines live in FLignes, a JSON array in
 * memory, and the grid is a query over that array passed as a parameter, so a change to the lines
 * is followed by a reload. Saving, validating and reversing call database functions whose answer,
 * a whole piece, goes through AfficherPiece and replaces the frame's state. AppliquerEtats then
 * derives the title and the enabled controls from that state and the user's rights. FChargement
 * marks values set by code, FModifie changes not yet saved.
 */
#include "accounting/ComptaSaisie.h"

#include "accounting/ComptaJson.h"
#include "accounting/ComptaPrevisualisation.h"
#include "accounting/HintComptes.h"
#include "data/KvPgSql.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>

namespace {

// Gives one JSON document as text. The write functions below are expected to answer with the same
// shape, since AfficherReponse hands their text to AfficherPiece as well.
const QString SaisieSqlLirePiece = QStringLiteral("SELECT public.compta_lire_piece(:piece,:periode)::text");
const QString SaisieSqlEnregistrer = QStringLiteral(
    "SELECT "
    "public.compta_enregistrer_saisie(NULLIF(:piece::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    ":periode,:version,:journal,CAST(NULLIF(:date::text,'') AS date),:libelle,CAST(:lignes AS jsonb),"
    "NULLIF(:contrepassation::uuid,'00000000-0000-0000-0000-000000000000'::uuid))::text");
// The date travels with the validation, so a draft whose lines are locked, such as a reversal, can
// still be validated at a date changed on screen.
const QString SaisieSqlValider = QStringLiteral(
    "SELECT public.compta_valider_piece_id(:piece,:periode,:version,CAST(NULLIF(:date::text,'') AS "
    "date))::text");
const QString SaisieSqlContrepasser = QStringLiteral(
    "SELECT public.compta_creer_contrepassation(:piece,:periode,:version,CAST(NULLIF(:date::text,'') AS "
    "date))::text");
const QString SaisieSqlTrames = QStringLiteral("SELECT public.compta_trames_lister()::text");
const QString SaisieSqlTrameEnregistrer = QStringLiteral(
    "SELECT public.compta_trame_enregistrer(NULLIF(:id::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    ":code,:libelle,NULLIF(:journal::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    "CAST(:lignes AS jsonb))::text");

// These texts are compared exactly with nature_piece and statut of the piece read. A saved piece
// whose status is neither of the two below is treated as neither draft nor validated: Editable
// refuses it, and the validate and reversal buttons stay disabled.
const QString SaisieNatureOrigine = QStringLiteral("origine");
const QString SaisieNatureContrepassation = QStringLiteral("contrepassation");
const QString SaisieNatureRemplacement = QStringLiteral("remplacement");
const QString SaisieBrouillon = QStringLiteral("brouillon");
const QString SaisieValidee = QStringLiteral("validee");
const QString SaisiePrefixeCopie = QStringLiteral("Copie — ");

// A line as the entry holds it: five texts.
TJsonValue SaisieLigne(const QString &ACompte, const QString &AAuxiliaire, const QString &ALibelle,
                       const QString &ADebit, const QString &ACredit) {
    TJsonValue l = TJsonValue::object();
    l["compte"] = ACompte.toStdString();
    l["auxiliaire"] = AAuxiliaire.toStdString();
    l["libelle"] = ALibelle.toStdString();
    // Amounts are kept as decimal text such as "120.50" rather than as JSON numbers, so no binary
    // fraction slips in between the editors, the grid query and the save.
    l["debit"] = ADebit.toStdString();
    l["credit"] = ACredit.toStdString();
    return l;
}

// A fresh array of lines copied from an answer's array (missing keys give empty texts);
// AInverser exchanges debit and credit.
TJsonValue SaisieCopierLignes(const TJsonValue &ALignes, bool AInverser = false) {
    // The source is only read and the result built apart, which lets Remplacer pass FLignes and
    // assign the result back to it. Keys other than the five of a line are dropped. Anything that
    // is not an array gives an empty array, so callers can pass a missing value without a test.
    TJsonValue lignes = TJsonValue::array();
    if (!ALignes.is_array())
        return lignes;
    for (const TJsonValue &l : ALignes) {
        const QString debit = ComptaJson::Texte(l, "debit");
        const QString credit = ComptaJson::Texte(l, "credit");
        // With AInverser, a line of debit "0.00" and credit "80.00" comes out as debit "80.00" and
        // credit "0.00"; the account, auxiliary and label stay as they are.
        lignes.push_back(SaisieLigne(ComptaJson::Texte(l, "compte"), ComptaJson::Texte(l, "auxiliaire"),
                                     ComptaJson::Texte(l, "libelle"), AInverser ? credit : debit,
                                     AInverser ? debit : credit));
    }
    return lignes;
}

// An editor's amount rounded to the cent, halves to even, in cents. The value is taken as the
// decimal the user typed (its shortest text), so that 10.015 is a half and gives 10.02.
int64_t SaisieCentimes(double AValeur) {
    // NaN and infinities have no decimal text to read as an amount, so they are refused here with
    // the message used for a bad amount.
    if (!std::isfinite(AValeur))
        throw Exception(QStringLiteral("Saisissez un seul montant positif, au débit ou au crédit."));
    // Fifteen significant digits give back the typed decimal: the double nearest to 10.015 prints
    // as "10.015", not as 10.01499. TMontant counts in ten-thousandths, so this is 100150 units.
    // Texte rounds it to "10.02", which reads back as 100200 units, and dividing by 100 leaves
    // 1002 cents with no remainder.
    const TMontant m = TMontant::Lire(QString::number(AValeur, 'g', 15));
    return TMontant::Lire(m.Texte()).Unites() / 100;
}

QString SaisieTexteMontant(TMontant AMontant) {
    return FormaterTexteMontant(AMontant.Texte(), 2);
}

// "dd/mm/yyyy" of a date.
QString SaisieDateAffichee(TDateTime ADate) {
    return DateTime::ToQDate(ADate).toString(QStringLiteral("dd/MM/yyyy"));
}

QPushButton *SaisieBouton(QWidget *AParent, const char *ANom, const QString &ACaption, const QString &AHint) {
    auto *b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(AHint);
    return b;
}

TKvTextEdit *SaisieTexte(QWidget *AParent, const char *ANom, int ALongueur, const QString &AHint) {
    auto *e = new TKvTextEdit(AParent);
    e->setObjectName(QLatin1String(ANom));
    e->setMaxLength(ALongueur);
    e->SetTextHint(AHint);
    return e;
}

TCurrencyEdit *SaisieMontant(QWidget *AParent, const char *ANom) {
    auto *e = new TCurrencyEdit(AParent);
    e->setObjectName(QLatin1String(ANom));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The format governs what the editor shows; the value read from it may hold more decimals, and
    // SaisieCentimes rounds it when the line is read.
    e->SetDisplayFormat(QStringLiteral(",0.00"));
    // Room enough for the largest amounts; the line label takes the rest of the row.
    e->setFixedWidth(130);
    e->SetValue(0);
    return e;
}

} // namespace

// FLignes starts as an empty array rather than a JSON null, so push_back, size and the grid's
// query work before any piece is loaded. The later assignments in this code go through
// SaisieCopierLignes, which keeps it an array.
TFrComptaSaisie::TFrComptaSaisie(QWidget *AOwner) : TFrComptaListeBase(AOwner), FLignes(TJsonValue::array()) {
    // The entry belongs to no exercise filter of its own: the piece names its period.
    FSansPeriode = true;
    // The filter group built by the base is hidden rather than removed, so base code that refers
    // to its controls still finds them.
    for (int i = 0; i < GrpRoot()->Count(); ++i)
        if (GrpRoot()->Child(i)->Name() == QLatin1String("grpFiltres"))
            GrpRoot()->Child(i)->SetVisible(false);
    Construire();
}

TFrComptaSaisie::~TFrComptaSaisie() = default;

// Builds the controls, then the grid columns, and connects the handlers last, so that setting up
// the editors does not mark the entry as modified. Buttons that need a saved piece or a loaded
// line start disabled until AppliquerEtats or OuvrirEnregistrement enables them.
void TFrComptaSaisie::Construire() {
    TLayoutGroup *root = GrpRoot();
    // Index of the grid among the root's children. Each block inserted at this index pushes the
    // grid down by one, and the increment follows it: with the grid at 1, the title takes 1, the
    // header 2 and the line group 3, leaving the grid at 4. The increment after the line buttons
    // then steps past the grid.
    int grille = 0;
    while (grille < root->Count() && root->Child(grille)->Name() != QLatin1String("Grid"))
        ++grille;

    FTitre = new QLabel(QStringLiteral("Saisie d'une opération diverse"), this);
    FTitre->setObjectName(QStringLiteral("Titre"));
    FTitre->setWordWrap(true);
    QFont police = FTitre->font();
    police.setBold(true);
    FTitre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), FTitre, {}, grille++)->SetShowCaption(false);

    TLayoutGroup *entete = root->AddLigne(QStringLiteral("grpEntete"), grille++);
    FJournal = new TKvComboBox(this);
    FJournal->setObjectName(QStringLiteral("Journal"));
    FJournal->setMinimumWidth(260);
    entete->AddItem(QStringLiteral("itmJournal"), FJournal, QStringLiteral("Journal"));
    FDate = new TKvDateEdit(this);
    FDate->setObjectName(QStringLiteral("DateComptable"));
    entete->AddItem(QStringLiteral("itmDate"), FDate, QStringLiteral("Date comptable"));
    FLibelle = SaisieTexte(this, "LibellePiece", 250, QStringLiteral("Objet de l'opération diverse"));
    entete->AddItem(QStringLiteral("itmLibelle"), FLibelle, QStringLiteral("Libellé de la pièce"))
        ->SetAlignHorz(ahClient);

    TLayoutGroup *ligne =
        root->AddGroup(QStringLiteral("grpLigne"), QStringLiteral("Ligne d'écriture"), grille++);
    ligne->SetDirection(ldVertical);
    TLayoutGroup *champs = ligne->AddLigne(QStringLiteral("grpLigneChamps"));
    FCompte = new Tkv7PopupEditComptable(this);
    FCompte->setObjectName(QStringLiteral("Compte"));
    FCompte->setMaxLength(20);
    FCompte->SetTextHint(QStringLiteral("Numéro ou libellé"));
    FCompte->setMinimumWidth(160);
    champs->AddItem(QStringLiteral("itmCompte"), FCompte, QStringLiteral("Compte"));
    FAuxiliaire = SaisieTexte(this, "Auxiliaire", 15, QStringLiteral("Facultatif"));
    champs->AddItem(QStringLiteral("itmAuxiliaire"), FAuxiliaire, QStringLiteral("Auxiliaire"));
    FLibelleLigne = SaisieTexte(this, "LibelleLigne", 250, QStringLiteral("Libellé de la pièce si vide"));
    champs->AddItem(QStringLiteral("itmLibelleLigne"), FLibelleLigne, QStringLiteral("Libellé de la ligne"))
        ->SetAlignHorz(ahClient);
    FDebit = SaisieMontant(this, "Debit");
    champs->AddItem(QStringLiteral("itmDebit"), FDebit, QStringLiteral("Débit"));
    FCredit = SaisieMontant(this, "Credit");
    champs->AddItem(QStringLiteral("itmCredit"), FCredit, QStringLiteral("Crédit"));
    TLayoutGroup *boutons = ligne->AddLigne(QStringLiteral("grpLigneBoutons"));
    FBtAjouter = SaisieBouton(this, "btAjouterLigne", QStringLiteral("Ajouter la ligne"),
                              QStringLiteral("Ajouter la ligne saisie à la pièce d'opérations diverses"));
    FBtRemplacerLigne =
        SaisieBouton(this, "btRemplacerLigne", QStringLiteral("Remplacer la ligne"),
                     QStringLiteral("Mettre à jour la ligne sélectionnée avec les valeurs saisies"));
    FBtRemplacerLigne->setEnabled(false);
    FBtSupprimer = SaisieBouton(this, "btSupprimerLigne", QStringLiteral("Supprimer la ligne"),
                                QStringLiteral("Retirer la ligne sélectionnée du brouillon"));
    FBtNouvelle = SaisieBouton(
        this, "btNouvelleLigne", QStringLiteral("Nouvelle ligne"),
        QStringLiteral("Préparer une nouvelle ligne en proposant le solde équilibrant la pièce"));
    // Numbers the layout items of the row: itmBoutonLigne1 to itmBoutonLigne4. The counter goes
    // back to zero before the draft buttons, whose items have a prefix of their own.
    int n = 0;
    for (QPushButton *b : {FBtAjouter, FBtRemplacerLigne, FBtSupprimer, FBtNouvelle})
        boutons->AddItem(QStringLiteral("itmBoutonLigne%1").arg(++n), b)->SetShowCaption(false);

    // Under the grid: the totals, then the draft and correction groups.
    ++grille;
    FTotaux = new QLabel(QStringLiteral("Aucune ligne."), this);
    FTotaux->setObjectName(QStringLiteral("Totaux"));
    root->AddItem(QStringLiteral("itmTotaux"), FTotaux, {}, grille++)->SetShowCaption(false);
    TLayoutGroup *brouillon =
        root->AddGroup(QStringLiteral("grpBrouillon"), QStringLiteral("Brouillon et validation"), grille++);
    brouillon->SetDirection(ldHorizontal);
    FBtEnregistrer = SaisieBouton(this, "btEnregistrer", QStringLiteral("Enregistrer le brouillon"),
                                  QStringLiteral("Enregistrer la pièce comme brouillon modifiable"));
    FBtValider = SaisieBouton(this, "btValiderPiece", QStringLiteral("Valider définitivement"),
                              QStringLiteral("Valider définitivement cette pièce d'opérations diverses"));
    FBtValider->setEnabled(false);
    FBtChargerTrame =
        SaisieBouton(this, "btChargerTrame", QStringLiteral("Charger trame…"),
                     QStringLiteral("Charger une trame d'OD récurrente enregistrée dans le dossier"));
    FBtSauverTrame =
        SaisieBouton(this, "btSauverTrame", QStringLiteral("Enregistrer trame"),
                     QStringLiteral("Enregistrer les lignes de cette pièce comme trame réutilisable"));
    FBtDupliquer = SaisieBouton(this, "btDupliquer", QStringLiteral("Dupliquer la pièce"),
                                QStringLiteral("Dupliquer cette pièce dans un nouveau brouillon modifiable"));
    n = 0;
    for (QPushButton *b : {FBtEnregistrer, FBtValider, FBtChargerTrame, FBtSauverTrame, FBtDupliquer})
        brouillon->AddItem(QStringLiteral("itmBoutonBrouillon%1").arg(++n), b)->SetShowCaption(false);

    TLayoutGroup *correction = root->AddGroup(QStringLiteral("grpCorrection"),
                                              QStringLiteral("Correction d’une pièce validée"), grille++);
    correction->SetDirection(ldHorizontal);
    FExerciceOuvert = new TKvComboBox(this);
    FExerciceOuvert->setObjectName(QStringLiteral("ExerciceOuvert"));
    FExerciceOuvert->setMinimumWidth(140);
    correction->AddItem(QStringLiteral("itmExerciceOuvert"), FExerciceOuvert,
                        QStringLiteral("Exercice ouvert"));
    FDateCorrection = new TKvDateEdit(this);
    FDateCorrection->setObjectName(QStringLiteral("DateCorrection"));
    correction->AddItem(QStringLiteral("itmDateCorrection"), FDateCorrection,
                        QStringLiteral("Date de correction"));
    FBtContrepasser = SaisieBouton(
        this, "btContrepasser", QStringLiteral("Contrepasser"),
        QStringLiteral("Créer la contrepassation de cette pièce validée dans l'exercice choisi"));
    FBtContrepasser->setEnabled(false);
    FBtRemplacement =
        SaisieBouton(this, "btRemplacement", QStringLiteral("Préparer le remplacement"),
                     QStringLiteral("Créer ou ouvrir la pièce de remplacement de cette contrepassation"));
    FBtRemplacement->setEnabled(false);
    correction->AddItem(QStringLiteral("itmContrepasser"), FBtContrepasser)->SetShowCaption(false);
    correction->AddItem(QStringLiteral("itmRemplacement"), FBtRemplacement)->SetShowCaption(false);

    // The grid of the lines.
    TKv7PgSqlGridView *v = view();
    // The column name is the view's object name followed by the field name; lookups such as
    // GetValueByColName pass the field name alone, for instance "ordre".
    auto colonne = [v](const char *ANom, const QString &ACaption) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(ANom));
        c->SetCaption(ACaption);
        return c;
    };
    // The row id is a technical key computed by RequeteListe. It is hidden from the user, in the
    // column chooser too, but must exist because the base finds a record through FitemKey.
    TGridColumn *id = colonne("id", QStringLiteral("Identifiant"));
    id->SetVisible(false);
    id->SetVisibleForCustomization(false);
    FitemKey = id;
    colonne("ordre", QStringLiteral("N°"))->SetSorting(false);
    TGridColumn *compte = colonne("compte", QStringLiteral("Compte"));
    colonne("libelle_compte", QStringLiteral("Libellé du compte"));
    colonne("auxiliaire", QStringLiteral("Auxiliaire"));
    colonne("libelle", QStringLiteral("Libellé"));
    for (const char *nom : {"debit", "credit"}) {
        TGridColumn *c = colonne(nom, nom[0] == 'd' ? QStringLiteral("Débit") : QStringLiteral("Crédit"));
        c->SetSorting(false);
        AppliquerFormatNombreColonne(c, 1);
    }
    TComptaHintComptes::Brancher({compte});
    // The lines are serialised when the query asks for its parameter, so each reload shows FLignes
    // as it is at that moment. Changing FLignes without a reload leaves the old rows on screen.
    v->NeedParam([this](TKvPgSql &q) { q.ParamByName(QStringLiteral("lignes"))->SetAsString(LignesJson()); });
    // In this modal window a double click loads the line instead of closing the window.
    v->OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *) { GrilleCellDblClick(record); };

    // Journal, date and label belong to the saved piece, so they mark it as modified. The
    // correction exercise and date are not watched, as they serve the next piece. The line editors
    // are not watched either: a typed line counts once a line handler has put it in FLignes.
    FJournal->OnEditValueChanged = [this](QObject *) { EnteteModifie(); };
    FDate->OnEditValueChanged = [this](QObject *) { EnteteModifie(); };
    connect(FLibelle, &QLineEdit::textChanged, this, [this] { EnteteModifie(); });
    // Handlers refuse by throwing, and ExecuterActionCompta is the one place that receives the
    // exception. The member pointer is captured by copy because the lambda outlives this call;
    // "this" as context ends the connection with the frame.
    auto action = [this](QPushButton *b, void (TFrComptaSaisie::*AHandler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, AHandler] { ExecuterActionCompta([&] { (this->*AHandler)(); }); });
    };
    action(FBtAjouter, &TFrComptaSaisie::AjouterLigne);
    action(FBtRemplacerLigne, &TFrComptaSaisie::ModifierLigne);
    action(FBtSupprimer, &TFrComptaSaisie::SupprimerLigne);
    action(FBtNouvelle, &TFrComptaSaisie::NouvelleLigne);
    action(FBtValider, &TFrComptaSaisie::Valider);
    action(FBtContrepasser, &TFrComptaSaisie::Contrepasser);
    action(FBtRemplacement, &TFrComptaSaisie::Remplacer);
    action(FBtChargerTrame, &TFrComptaSaisie::ChargerTrameClick);
    action(FBtSauverTrame, &TFrComptaSaisie::SauverTrameClick);
    action(FBtDupliquer, &TFrComptaSaisie::DupliquerPieceClick);
    // Connected apart from the others because Enregistrer already goes through
    // ExecuterActionCompta and returns its result; passing it through "action" would wrap it
    // twice.
    connect(FBtEnregistrer, &QPushButton::clicked, this, [this] { Enregistrer(); });
}

QString TFrComptaSaisie::GetTitleForm() {
    return QStringLiteral("Saisie d’une opération diverse");
}

// ---------------------------------------------------------------------------------------------
// Initialisation and loading

void TFrComptaSaisie::Initialiser(const TGUID &APeriode, const QString &) {
    // The view name of the base signature is not used: this entry point starts a new entry in the
    // period.
    Initialiser(APeriode, TGUID::Empty());
}

// Opens APiece, or a new entry when it is empty. A user without the generation right can still
// open an existing piece, whose controls AppliquerEtats then restricts, but cannot start one.
void TFrComptaSaisie::Initialiser(const TGUID &APeriode, const TGUID &APiece) {
    // Set before the base call, since InitialiserListe runs inside it and selects the open
    // exercise from this field.
    FPeriodeId = APeriode;
    if (!APeriode.IsEmpty() && APeriode != InfoParams()->CodePeriode())
        InfoParams()->SetCodePeriode(APeriode);
    // The rights, the combos (InitialiserListe), then the empty grid.
    TFrComptaListeBase::Initialiser(APeriode, {});
    if (!APiece.IsEmpty()) {
        ChargerPiece(APiece, APeriode);
        return;
    }
    // Tested after the base call, which is where the rights are read.
    if (!PeutGenerer())
        throw Exception(QStringLiteral("Saisie comptable non autorisée pour ce groupe."));
    NouvellePiece();
}

// Fills the two combos and the lists of ids beside them. FJournaux and FPeriodesOuvertes must keep
// the order of their combo's items, because a choice is turned into an id by its index.
void TFrComptaSaisie::InitialiserListe() {
    FJournaux.clear();
    FJournal->BeginUpdate();
    FJournal->ClearItems();
    // In PostgreSQL false sorts before true, so "typex<>5" puts journals of typex 5 first.
    // NouvellePiece selects index 0, hence one of those when there is any.
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT id,codejournal || ' - ' || categorie FROM comptajournaux "
                                            "ORDER BY typex<>5,codejournal,id"),
                             true);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        FJournaux.append(q->AsUuid(0));
        FJournal->AddItem(q->AsString(1));
    }
    // No journal is proposed at this stage: NouvellePiece or AfficherPiece chooses it, under
    // FChargement, and clears FModifie afterwards.
    FJournal->SetItemIndex(-1);
    FJournal->EndUpdate();

    FPeriodesOuvertes = ComptaSession::PeriodesOuvertesCorrection();
    FExerciceOuvert->BeginUpdate();
    FExerciceOuvert->ClearItems();
    for (const TComptaPeriodeOuverte &p : FPeriodesOuvertes)
        FExerciceOuvert->AddItem(p.Nom);
    FExerciceOuvert->EndUpdate();
    ChoisirPeriodeOuverte(FPeriodeId);
    JournaliserEchec(QStringLiteral("Saisie comptable : comptes"), [this] { FCompte->ChargerComptes(); });
}

// Selects the exercise in the correction combo, or nothing when APeriode is empty or not among the
// open ones. With nothing selected, Contrepasser and Remplacer refuse to create until the user
// chooses.
void TFrComptaSaisie::ChoisirPeriodeOuverte(const TGUID &APeriode) {
    int index = -1;
    for (int i = 0; i < FPeriodesOuvertes.size(); ++i)
        if (!APeriode.IsEmpty() && FPeriodesOuvertes.at(i).Id == APeriode)
            index = i;
    FExerciceOuvert->SetItemIndex(index);
}

void TFrComptaSaisie::ChoisirJournal(const TGUID &AJournal) {
    // indexOf gives -1 for a journal missing from the list, which clears the selection like an
    // empty id does.
    FJournal->SetItemIndex(AJournal.IsEmpty() ? -1 : int(FJournaux.indexOf(AJournal)));
}

TGUID TFrComptaSaisie::JournalChoisi() const {
    const int i = FJournal->ItemIndex();
    // The range test covers the unselected combo (-1); the empty id it gives makes
    // LancerEnregistrement ask for a journal.
    return i >= 0 && i < FJournaux.size() ? FJournaux.at(i) : TGUID::Empty();
}

// Sets the defaults of a new entry: nature "origine", today's date and the first journal. FPieceId
// and FLignes are left alone, so this suits a frame that has not yet held a piece;
// DupliquerPieceClick shows what has to be cleared otherwise.
void TFrComptaSaisie::NouvellePiece() {
    FChargement = true;
    FNature = SaisieNatureOrigine;
    FStatut.clear();
    FDate->SetDate(DateTime::Today());
    if (!FJournaux.isEmpty())
        FJournal->SetItemIndex(0);
    FChargement = false;
    // The proposed date and journal are not the user's work: without lines or changes, closing the
    // window must not try to save them.
    FModifie = false;
    AppliquerEtats();
    ChargerGrille();
}

// Reads a piece and shows it in this same frame in place of the current one. A missing row or an
// answer that is not an object throws before any field has changed, so the piece on screen stays
// whole.
void TFrComptaSaisie::ChargerPiece(const TGUID &APiece, const TGUID &APeriode) {
    auto q = TKvPgSql::CreateRead(SaisieSqlLirePiece, true);
    q->ParamByName(QStringLiteral("piece"))->SetAsGuid(APiece);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(APeriode);
    q->Execute();
    TJsonValue doc;
    if (q->Eof() || !ComptaJson::EssayerObjet(q->AsString(0), doc))
        throw Exception(QStringLiteral("Pièce comptable introuvable."));
    AfficherPiece(doc);
}

// Replaces the whole state from a piece document, whether just read or answered by a write. Fields
// are filled first, then the editors, then AppliquerEtats and the grid, which depend on both.
void TFrComptaSaisie::AfficherPiece(const TJsonValue &ADoc) {
    // Checked before anything is assigned: a piece generated from a document is refused and the
    // current one stays in place. OuvrirPieceComptable makes the same distinction beforehand to
    // choose the window.
    if (ComptaJson::Texte(ADoc, "saisie") != QLatin1String("true"))
        throw Exception(QStringLiteral(
            "Cette pièce est générée depuis un document : ouvrez-la depuis sa prévisualisation."));
    // From here to the reset below, the setters fire the same change signals as the user's typing;
    // the flag makes EnteteModifie ignore them.
    FChargement = true;
    FPieceId = ComptaJson::Guid(ADoc, "id");
    FPeriodeId = ComptaJson::Guid(ADoc, "periode_id");
    FVersion = ComptaJson::Texte(ADoc, "version");
    FNature = ComptaJson::Texte(ADoc, "nature_piece");
    FStatut = ComptaJson::Texte(ADoc, "statut");
    FNumero = ComptaJson::Texte(ADoc, "numero");
    FNumeroSource = ComptaJson::Texte(ADoc, "piece_source_numero");
    FValideeLe = ComptaJson::Texte(ADoc, "validee_le");
    FValideePar = ComptaJson::Texte(ADoc, "validee_utilisateur");
    FANouveaux = ComptaJson::Texte(ADoc, "anouveaux") == QLatin1String("true");
    // The link to the reversed piece matters up to the first save. Once the piece has an id of its
    // own, it must not be sent again.
    FRemplacementDe = TGUID::Empty();
    ChoisirJournal(ComptaJson::Guid(ADoc, "journal_id"));
    const QString date = ComptaJson::Texte(ADoc, "date_comptable");
    // A text shorter than the ten characters of "yyyy-mm-dd" is not parsed and leaves the editor
    // empty; saving and validating then ask for the date.
    FDate->SetDate(date.size() < 10 ? NullDate : ComptaJson::Date(date));
    FLibelle->setText(ComptaJson::Texte(ADoc, "libelle"));
    FLignes = SaisieCopierLignes(ADoc.is_object() && ADoc.contains("ecritures") ? ADoc.at("ecritures")
                                                                                : TJsonValue());
    // FSuiviId holds the next piece of the correction chain, and its meaning depends on the
    // nature: for a reversal it is the replacement, for any other piece its reversal. Contrepasser
    // and Remplacer open it when it is set instead of creating a second one.
    if (FNature == SaisieNatureContrepassation) {
        FSuiviId = ComptaJson::Guid(ADoc, "remplacement_id");
        FSuiviPeriodeId = ComptaJson::Guid(ADoc, "remplacement_periode_id");
    } else {
        FSuiviId = ComptaJson::Guid(ADoc, "contrepassation_id");
        FSuiviPeriodeId = ComptaJson::Guid(ADoc, "contrepassation_periode_id");
    }
    // The piece's own exercise is proposed for a correction if it is still open. The date is
    // emptied on purpose, so the user has to choose one for each correction.
    ChoisirPeriodeOuverte(FPeriodeId);
    FDateCorrection->SetDate(NullDate);
    ViderEditeurs();
    FChargement = false;
    FModifie = false;
    AppliquerEtats();
    ChargerGrille();
}

void TFrComptaSaisie::AfficherReponse(const QString &ATexte, const QString &AMessage) {
    // Reloading from the answer gives the frame the new FVersion, number and status. A write must
    // end here, or the next one would send the version of the state before it.
    AfficherPiece(ComptaJson::LireObjet(ATexte, AMessage));
}

// ---------------------------------------------------------------------------------------------
// States

bool TFrComptaSaisie::Editable() const {
    // An unsaved entry can be edited; a saved one must be a draft and not a reversal, whose lines
    // have to mirror the piece it cancels. Opening balances (FANouveaux) are locked even as
    // drafts. Without the generation right nothing can be edited.
    return Initialise() && PeutGenerer() && !FANouveaux &&
           (FPieceId.IsEmpty() || (FStatut == SaisieBrouillon && FNature != SaisieNatureContrepassation));
}

// Recomputes enabled states, button captions and title from the fields. It reads FLigneChargee,
// FSuiviId, FStatut and FNature, so callers run it after changing them, and after ViderEditeurs.
void TFrComptaSaisie::AppliquerEtats() {
    const bool e = Editable();
    const bool existe = !FPieceId.IsEmpty();
    const bool d = existe && FStatut == SaisieBrouillon;
    const bool v = existe && FStatut == SaisieValidee;
    const bool f = !FSuiviId.IsEmpty();
    const bool contrepassation = FNature == SaisieNatureContrepassation;

    // The journal is open to choice up to the first save and fixed afterwards.
    FJournal->setEnabled(e && !existe);
    // The date stays open on a draft the user may validate although its lines are locked, as with
    // a reversal: Valider sends the date shown here. Opening balances keep theirs.
    FDate->setEnabled(e || (d && PeutValider() && !FANouveaux));
    for (QWidget *w :
         std::initializer_list<QWidget *>{FLibelle, FCompte, FAuxiliaire, FLibelleLigne, FDebit, FCredit,
                                          FBtAjouter, FBtSupprimer, FBtNouvelle, FBtEnregistrer})
        w->setEnabled(e);
    FBtRemplacerLigne->setEnabled(e && FLigneChargee >= 0);
    FBtValider->setEnabled(d && PeutValider());
    // The button has two roles. Once a reversal exists it opens it, which asks for no generation
    // right, hence "PeutGenerer() || f" below; before that it creates one.
    FBtContrepasser->setText(f ? QStringLiteral("Ouvrir la contrepassation")
                               : QStringLiteral("Contrepasser"));
    FBtContrepasser->setEnabled(v && !contrepassation && (PeutGenerer() || f));
    FBtRemplacement->setText(f ? QStringLiteral("Ouvrir le remplacement")
                               : QStringLiteral("Préparer le remplacement"));
    FBtRemplacement->setEnabled(v && contrepassation && (PeutGenerer() || f));
    // Exercise and date are used to create the next piece, so they close once that piece exists.
    FExerciceOuvert->setEnabled(v && PeutGenerer() && !f);
    FDateCorrection->setEnabled(v && PeutGenerer() && !f);

    QString titre;
    if (!existe) {
        titre =
            FRemplacementDe.IsEmpty()
                ? QStringLiteral("Nouvelle opération diverse : choisissez le journal, la date et le libellé, "
                                 "puis saisissez les lignes.")
                : QStringLiteral(
                      "Remplacement de la pièce %1 : corrigez les lignes reprises, puis enregistrez.")
                      .arg(FNumeroSource);
    } else if (FStatut != SaisieValidee) {
        titre = QStringLiteral("Pièce %1 — %2 — brouillon").arg(FNumero, FNature);
        // A reversal or replacement names the piece it comes from; an ordinary draft has no source
        // number and skips this part.
        if (!FNumeroSource.isEmpty())
            titre += QStringLiteral(" — pièce source ") + FNumeroSource;
        if (FANouveaux && FNature == SaisieNatureOrigine)
            titre += QStringLiteral(
                ". À-nouveaux calculés par la clôture comptable : vérifiez puis validez tels quels.");
        else if (contrepassation)
            titre += QStringLiteral(". Inversion des écritures d’origine : vérifiez puis validez.");
        else
            titre += QStringLiteral(". Les lignes restent modifiables jusqu’à la validation.");
    } else {
        titre = QStringLiteral("Pièce %1 — %2 — validée le %3 par %4. Pièce figée.")
                    .arg(FNumero, FNature, FValideeLe, FValideePar);
    }
    FTitre->setText(titre);
}

void TFrComptaSaisie::EnteteModifie() {
    // Keeps FModifie for what the user changes: values set while FChargement is true come from a
    // loaded piece or a default.
    if (!FChargement)
        FModifie = true;
}

// ---------------------------------------------------------------------------------------------
// Lines

QString TFrComptaSaisie::LignesJson() const {
    // The same text feeds the grid, the save and the templates, so what is stored is what the grid
    // shows.
    return Json::Dump(FLignes);
}

void TFrComptaSaisie::DefinirLignes(const TJsonValue &ALignes) {
    FLignes = SaisieCopierLignes(ALignes);
}

void TFrComptaSaisie::VerifierEditable() const {
    // The line handlers check again by themselves, as they can be called without going through a
    // button's enabled state.
    if (!Editable())
        throw Exception(QStringLiteral("Cette pièce n’est pas modifiable."));
}

// Turns the editors into a line or throws, touching neither FLignes nor the editors, so that a
// refused line can be corrected in place.
TJsonValue TFrComptaSaisie::LireLigneEditeurs() const {
    const QString compte = FCompte->text().trimmed();
    if (compte.isEmpty())
        throw Exception(QStringLiteral("Choisissez le compte de la ligne."));
    // Compared in cents, after rounding: 0.004 becomes 0 and counts as no amount, so a line cannot
    // pass the test and then be stored as "0.00" on both sides.
    const int64_t debit = SaisieCentimes(FDebit->Value());
    const int64_t credit = SaisieCentimes(FCredit->Value());
    // The equality refuses both sides filled (true, true) and both empty (false, false). Debit
    // 120.5 with credit 0 passes and gives the texts "120.50" and "0.00".
    if (debit < 0 || credit < 0 || (debit > 0) == (credit > 0))
        throw Exception(QStringLiteral("Saisissez un seul montant positif, au débit ou au crédit."));
    return SaisieLigne(compte, FAuxiliaire->text().trimmed(), FLibelleLigne->text().trimmed(),
                       TMontant::DepuisUnites(debit * 100).Texte(),
                       TMontant::DepuisUnites(credit * 100).Texte());
}

void TFrComptaSaisie::AjouterLigne() {
    VerifierEditable();
    // The editors are read before the array grows; if they are refused, the exception leaves
    // FLignes, FModifie and the typed values as they were.
    FLignes.push_back(LireLigneEditeurs());
    FModifie = true;
    // The line label is put back after the editors are cleared, since successive lines of a piece
    // often share it. The balance is proposed next, from lines that now include the new one.
    const QString libelle = FLibelleLigne->text();
    ViderEditeurs();
    FLibelleLigne->setText(libelle);
    ProposerSolde();
    ChargerGrille();
    AppliquerEtats();
    FCompte->setFocus();
}

void TFrComptaSaisie::ModifierLigne() {
    VerifierEditable();
    // FLigneChargee is the zero-based index set by OuvrirEnregistrement. It is -1 when no line is
    // loaded, and ViderEditeurs resets it whenever the lines move.
    if (FLigneChargee < 0 || FLigneChargee >= int(FLignes.size()))
        throw Exception(QStringLiteral("Double-cliquez sur la ligne à modifier."));
    FLignes[size_t(FLigneChargee)] = LireLigneEditeurs();
    FModifie = true;
    ViderEditeurs();
    ProposerSolde();
    ChargerGrille();
    AppliquerEtats();
}

// Removes the focused row of the grid, which may differ from the line loaded in the editors.
void TFrComptaSaisie::SupprimerLigne() {
    VerifierEditable();
    int record = -1;
    // Zero stands for no focused record, so both cases, no focus and an unusable number, end in
    // the message below. The number comes from the "ordre" column and not from the record index,
    // so a grid displayed in another order still reaches the right line.
    int ordre = 0;
    if (GetIndexFocus(record))
        ordre = view()->GetValueByColName(QStringLiteral("ordre"), record).toInt();
    if (ordre < 1 || ordre > int(FLignes.size()))
        throw Exception(QStringLiteral("Sélectionnez la ligne à supprimer."));
    // "ordre" starts at 1 and the array at 0: row 3 erases index 2. The lines after it move down
    // by one, so the index kept in FLigneChargee would name another line; ViderEditeurs drops it.
    FLignes.erase(FLignes.begin() + (ordre - 1));
    FModifie = true;
    ViderEditeurs();
    ProposerSolde();
    ChargerGrille();
    AppliquerEtats();
}

// Gives up what is in the editors and proposes the balancing amount; FLignes and FModifie do not
// change.
void TFrComptaSaisie::NouvelleLigne() {
    VerifierEditable();
    ViderEditeurs();
    ProposerSolde();
    AppliquerEtats();
    if (FCompte->isEnabled() && FCompte->isVisible())
        FCompte->setFocus();
}

void TFrComptaSaisie::ViderEditeurs() {
    // Forgetting the loaded line goes with emptying the editors: otherwise ModifierLigne could
    // overwrite that line with values meant for a new one.
    FLigneChargee = -1;
    FCompte->setText(QString());
    FAuxiliaire->setText(QString());
    FLibelleLigne->setText(QString());
    FDebit->SetValue(0);
    FCredit->SetValue(0);
    FBtRemplacerLigne->setEnabled(false);
}

// Puts in the editors the amount that would balance the piece, on the side that lacks it. With
// 100.00 in debit and 30.00 in credit, s is 70.00 and the credit editor gets 70.00; with 30.00 and
// 100.00, the debit does. A balanced or empty piece gives zero on both sides.
void TFrComptaSaisie::ProposerSolde() {
    TMontant s;
    for (const TJsonValue &l : FLignes)
        s += ComptaJson::Montant(l, "debit") - ComptaJson::Montant(l, "credit");
    FDebit->SetValue(s.Unites() < 0 ? (-s).EnDouble() : 0.0);
    FCredit->SetValue(s.Unites() > 0 ? s.EnDouble() : 0.0);
}

void TFrComptaSaisie::GrilleCellDblClick(int ARecordIndex) {
    if (ARecordIndex < 0)
        return;
    // Posted as a message instead of opening the line within the grid's own event. The record
    // index serves to ignore clicks outside a record; OuvrirEnregistrement reads the focused
    // record itself.
    Messenger()->Post(WM_OUVRIR, 0, Qt::LeftButton);
}

// Copies the focused line into the editors and remembers its index for ModifierLigne. It gives
// false, with the editors untouched, when no valid line is focused. On a locked piece the values
// are shown but the replace button stays disabled.
bool TFrComptaSaisie::OuvrirEnregistrement(int) {
    int record = -1;
    if (!GetIndexFocus(record))
        return false;
    const int ordre = view()->GetValueByColName(QStringLiteral("ordre"), record).toInt();
    if (ordre < 1 || ordre > int(FLignes.size()))
        return false;
    const TJsonValue &l = FLignes.at(size_t(ordre - 1));
    FCompte->setText(ComptaJson::Texte(l, "compte"));
    FAuxiliaire->setText(ComptaJson::Texte(l, "auxiliaire"));
    FLibelleLigne->setText(ComptaJson::Texte(l, "libelle"));
    FDebit->SetValue(ComptaJson::Montant(l, "debit").EnDouble());
    FCredit->SetValue(ComptaJson::Montant(l, "credit").EnDouble());
    FLigneChargee = ordre - 1;
    FBtRemplacerLigne->setEnabled(Editable());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Grid and totals

QString TFrComptaSaisie::RequeteListe() {
    return QStringLiteral(
        "SELECT md5('saisie-' || x.n::text)::uuid AS id, x.n AS ordre, x.l->>'compte' AS compte,\n"
        "c.libcompte AS libelle_compte, x.l->>'auxiliaire' AS auxiliaire, x.l->>'libelle' AS libelle,\n"
        "NULLIF(x.l->>'debit','0.00') AS debit, NULLIF(x.l->>'credit','0.00') AS credit\n"
        "FROM jsonb_array_elements(CAST(:lignes AS jsonb)) WITH ORDINALITY x(l, n)\n"
        "LEFT JOIN comptacomptes c ON c.cpnumero = x.l->>'compte'\n"
        "ORDER BY x.n");
}

void TFrComptaSaisie::ChargerGrille() {
    // No row is asked to be focused again, because ids follow positions and a former id may now
    // name another line.
    Actualiser(TGUID::Empty());
}

void TFrComptaSaisie::ApresChargement() {
    // The columns are fitted on each load because the rows change with every edit. The totals
    // below are summed from FLignes, so filtering the grid does not alter them.
    view()->ApplyBestFit();
    // An entry being typed says it has no line yet; a saved entry without lines shows its totals,
    // all nil, like any other.
    const bool vide = !FLignes.is_array() || FLignes.empty();
    FTotaux->setText(vide && FPieceId.IsEmpty() ? QStringLiteral("Aucune ligne.") : TexteTotaux(FLignes));
}

QString TFrComptaSaisie::TexteTotaux(const TJsonValue &ALignes) {
    // Anything but an array is counted as no lines; the second call receives an array, so it goes
    // no deeper.
    if (!ALignes.is_array())
        return TexteTotaux(TJsonValue::array());
    TMontant debit, credit;
    for (const TJsonValue &l : ALignes) {
        debit += ComptaJson::Montant(l, "debit");
        credit += ComptaJson::Montant(l, "credit");
    }
    // Equal totals are not enough: a piece at 0.00 on both sides has nothing to post and is
    // reported as still to balance. The difference shown is signed, so 100.00 in debit against
    // 130.00 in credit gives -30.00.
    const bool equilibree = debit == credit && !debit.EstNul();
    return QStringLiteral("%1 ligne(s) — total débit %2 ; total crédit %3 ; écart %4%5")
        .arg(int(ALignes.size()))
        .arg(SaisieTexteMontant(debit), SaisieTexteMontant(credit), SaisieTexteMontant(debit - credit),
             equilibree ? QStringLiteral(" — pièce équilibrée")
                        : QStringLiteral(" — à équilibrer avant validation"));
}

// ---------------------------------------------------------------------------------------------
// Save, validation, reversal, replacement

bool TFrComptaSaisie::Enregistrer() {
    // The result tells Valider and Cancel whether the save went through, so they can stop without
    // handling the exception themselves.
    return ExecuterActionCompta([this] { LancerEnregistrement(); });
}

// Checks the header, sends it with the lines, and shows the piece answered. The balance is not
// required here: a draft may be saved unbalanced, as the totals line says. Once the answer is
// shown, FPieceId is set and the next save addresses the same piece.
void TFrComptaSaisie::LancerEnregistrement() {
    if (!Editable())
        throw Exception(QStringLiteral("Saisie comptable non autorisée."));
    const TGUID journal = JournalChoisi();
    if (journal.IsEmpty())
        throw Exception(QStringLiteral("Choisissez le journal."));
    if (FDate->IsNull())
        throw Exception(QStringLiteral("Renseignez la date comptable."));
    const QString libelle = FLibelle->text().trimmed();
    if (libelle.isEmpty())
        throw Exception(QStringLiteral("Renseignez le libellé de la pièce."));
    auto q = TKvPgSql::CreateWrite(SaisieSqlEnregistrer, true);
    q->ParamByName(QStringLiteral("piece"))->SetAsGuid(FPieceId);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FPeriodeId);
    // A new piece has no version yet, and one left from an earlier piece must not go with it. For
    // a saved piece, this is the version last received.
    q->ParamByName(QStringLiteral("version"))->SetAsString(FPieceId.IsEmpty() ? QString() : FVersion);
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(journal);
    q->ParamByName(QStringLiteral("date"))->SetAsString(ComptaJson::TexteDate(FDate->Date()));
    q->ParamByName(QStringLiteral("libelle"))->SetAsString(libelle);
    q->ParamByName(QStringLiteral("lignes"))->SetAsString(LignesJson());
    // The reversal being replaced is named at the first save alone, which is when the replacement
    // is created.
    q->ParamByName(QStringLiteral("contrepassation"))
        ->SetAsGuid(FPieceId.IsEmpty() ? FRemplacementDe : TGUID::Empty());
    q->Execute();
    // An answer without a row is passed on as an empty text, so it meets the same reading and
    // message as a malformed one.
    AfficherReponse(q->Eof() ? QString() : q->AsString(0),
                    QStringLiteral("Réponse d’enregistrement invalide."));
}

// Validates the stored draft, after saving pending changes. Declining the confirmation leaves the
// draft saved but not validated.
void TFrComptaSaisie::Valider() {
    if (!PeutValider())
        throw Exception(QStringLiteral("Validation comptable non autorisée."));
    if (FPieceId.IsEmpty() || FStatut != SaisieBrouillon)
        throw Exception(QStringLiteral("Enregistrez le brouillon avant de le valider."));
    if (FDate->IsNull())
        throw Exception(QStringLiteral("Renseignez la date comptable."));
    // Read before the save, because Enregistrer reloads the piece and sets the date editor again.
    // The confirmation and the call both use this date.
    const TDateTime date = FDate->Date();
    // The function validates what is stored, so unsaved lines have to go first. A draft that
    // cannot be edited skips this: if its date was changed, that date goes with the validation
    // call. A failed save stops here, having gone through ExecuterActionCompta already.
    if (FModifie && Editable()) {
        if (!Enregistrer())
            return;
    }
    if (Prompts::Confirm(
            QStringLiteral("Valider définitivement la pièce %1 à la date du %2 ? Ses écritures seront "
                           "figées.")
                .arg(FNumero, SaisieDateAffichee(date))) != TPromptResult::Yes)
        return;
    auto q = TKvPgSql::CreateWrite(SaisieSqlValider, true);
    q->ParamByName(QStringLiteral("piece"))->SetAsGuid(FPieceId);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FPeriodeId);
    // Read here and not earlier: the save above may have replaced FVersion.
    q->ParamByName(QStringLiteral("version"))->SetAsString(FVersion);
    q->ParamByName(QStringLiteral("date"))->SetAsString(ComptaJson::TexteDate(date));
    q->Execute();
    AfficherReponse(q->Eof() ? QString() : q->AsString(0), QStringLiteral("Réponse de validation invalide."));
}

// Opens the existing reversal, or creates its draft in the chosen open exercise after
// confirmation. Either way it takes the place of the original in this window.
void TFrComptaSaisie::Contrepasser() {
    if (FPieceId.IsEmpty())
        throw Exception(QStringLiteral("Contrepassation non autorisée."));
    // Comes before the rights check, so that a user who cannot generate can still follow the link
    // to a reversal already made.
    if (!FSuiviId.IsEmpty()) {
        ChargerPiece(FSuiviId, FSuiviPeriodeId);
        return;
    }
    if (!PeutGenerer())
        throw Exception(QStringLiteral("Génération comptable non autorisée."));
    const int periode = FExerciceOuvert->ItemIndex();
    if (periode < 0 || periode >= FPeriodesOuvertes.size() || FDateCorrection->IsNull())
        throw Exception(QStringLiteral("Choisissez l’exercice ouvert et la date de correction."));
    const TComptaPeriodeOuverte &choisie = FPeriodesOuvertes.at(periode);
    if (Prompts::Confirm(
            QStringLiteral("Créer le brouillon de contrepassation au %1 dans %2 ? Les débits et crédits "
                           "de la pièce seront inversés.")
                .arg(SaisieDateAffichee(FDateCorrection->Date()), choisie.Nom)) != TPromptResult::Yes)
        return;
    auto q = TKvPgSql::CreateWrite(SaisieSqlContrepasser, true);
    q->ParamByName(QStringLiteral("piece"))->SetAsGuid(FPieceId);
    // The exercise chosen for the correction, which may differ from the piece's own FPeriodeId
    // when that one is closed.
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(choisie.Id);
    q->ParamByName(QStringLiteral("version"))->SetAsString(FVersion);
    q->ParamByName(QStringLiteral("date"))->SetAsString(ComptaJson::TexteDate(FDateCorrection->Date()));
    q->Execute();
    AfficherReponse(q->Eof() ? QString() : q->AsString(0),
                    QStringLiteral("Réponse de contrepassation invalide."));
}

// From a reversal, opens its replacement or prepares one in memory; the database sees it at the
// first save.
void TFrComptaSaisie::Remplacer() {
    if (FNature != SaisieNatureContrepassation)
        throw Exception(QStringLiteral("Remplacement non autorisé."));
    if (!FSuiviId.IsEmpty()) {
        ChargerPiece(FSuiviId, FSuiviPeriodeId);
        return;
    }
    if (!PeutGenerer())
        throw Exception(QStringLiteral("Génération comptable non autorisée."));
    const int periode = FExerciceOuvert->ItemIndex();
    if (periode < 0 || periode >= FPeriodesOuvertes.size() || FDateCorrection->IsNull())
        throw Exception(QStringLiteral("Choisissez l’exercice ouvert et la date du remplacement."));
    // Nothing is written yet: the reversed piece's lines come back for the user to correct.
    FLignes = SaisieCopierLignes(FLignes, true);
    // Must come before FPieceId is emptied. This id is what LancerEnregistrement sends to tie the
    // replacement to the reversal, and what makes the title speak of a replacement.
    FRemplacementDe = FPieceId;
    FPieceId = TGUID::Empty();
    FANouveaux = false;
    FPeriodeId = FPeriodesOuvertes.at(periode).Id;
    FVersion.clear();
    FStatut.clear();
    FNumero.clear();
    FSuiviId = TGUID::Empty();
    FSuiviPeriodeId = TGUID::Empty();
    FNature = SaisieNatureRemplacement;
    FChargement = true;
    FDate->SetDate(FDateCorrection->Date());
    // FNumeroSource is kept, unlike in DupliquerPieceClick: it numbers the piece being replaced
    // and is used here and in the title.
    FLibelle->setText(QStringLiteral("Remplacement : ") + FNumeroSource);
    FChargement = false;
    // Set by hand, since the flag above silenced the signals: the prepared piece exists nowhere
    // else, and closing the window has to save it.
    FModifie = true;
    ViderEditeurs();
    AppliquerEtats();
    ChargerGrille();
}

// ---------------------------------------------------------------------------------------------
// Duplication and templates

void TFrComptaSaisie::DupliquerPieceClick() {
    // Turns the piece on screen into a new unsaved one without reading or writing the database.
    // The lines, journal and period are kept, while identity, status and links are cleared. With
    // no id, Editable accepts it even if the source was validated.
    if (!PeutGenerer()) {
        Prompts::ShowWarning(QStringLiteral("Génération comptable non autorisée pour ce groupe."));
        return;
    }
    if (FLignes.empty()) {
        Prompts::ShowInformation(QStringLiteral("Aucune ligne à dupliquer."));
        return;
    }
    FPieceId = TGUID::Empty();
    FRemplacementDe = TGUID::Empty();
    FSuiviId = TGUID::Empty();
    FSuiviPeriodeId = TGUID::Empty();
    FVersion.clear();
    FStatut.clear();
    FNumero.clear();
    FNumeroSource.clear();
    FNature = SaisieNatureOrigine;
    FANouveaux = false;
    FChargement = true;
    FDate->SetDate(DateTime::Today());
    const QString libelle = FLibelle->text().trimmed();
    // Copying a copy does not pile up prefixes: "Loyer" becomes "Copie — Loyer", and that label
    // stays the same the next time.
    if (!libelle.startsWith(SaisiePrefixeCopie))
        FLibelle->setText(SaisiePrefixeCopie + libelle);
    FChargement = false;
    FModifie = true;
    ViderEditeurs();
    AppliquerEtats();
    ChargerGrille();
}

// Replaces the lines with those of a template picked by number. Cancelling, an invalid number or a
// template without an array of lines leaves the entry as it was.
void TFrComptaSaisie::ChargerTrameClick() {
    if (!Editable()) {
        Prompts::ShowInformation(QStringLiteral(
            "Passez en nouvelle saisie ou sur un brouillon modifiable pour charger une trame."));
        return;
    }
    auto q = TKvPgSql::CreateRead(SaisieSqlTrames, true);
    q->Execute();
    TJsonValue trames;
    if (!q->Eof() && !q->AsIsNull(0))
        trames = ComptaJson::Lire(q->AsString(0));
    if (!trames.is_array() || trames.empty()) {
        Prompts::ShowInformation(QStringLiteral(
            "Aucune trame d'OD enregistrée. Créez une pièce puis cliquez sur « Enregistrer trame »."));
        return;
    }
    // The templates are numbered from 1 in the order received, and the answer is turned back into
    // an index by subtracting 1: "2" takes trames.at(1).
    QString liste;
    int position = 0;
    for (const TJsonValue &t : trames)
        liste += QStringLiteral("%1. %2 — %3\n")
                     .arg(++position)
                     .arg(ComptaJson::Texte(t, "code"), ComptaJson::Texte(t, "libelle"));
    QString reponse = QStringLiteral("1");
    if (!Prompts::InputText(QStringLiteral("Charger une trame d'OD"),
                            QStringLiteral("Entrez le numéro de la trame à charger :\n") + liste, reponse))
        return;
    bool ok = false;
    int numero = reponse.trimmed().toInt(&ok);
    if (!ok)
        numero = 0;
    if (numero < 1 || numero > int(trames.size()))
        throw Exception(QStringLiteral("Numéro de trame invalide."));
    const TJsonValue &trame = trames.at(size_t(numero - 1));
    if (!trame.is_object() || !trame.contains("lignes") || !trame.at("lignes").is_array())
        return;
    // All current lines are replaced, not added to. The amounts of the template come along and can
    // be corrected line by line.
    FLignes = SaisieCopierLignes(trame.at("lignes"));
    const TGUID journal = ComptaJson::Guid(trame, "journal_id");
    // A journal no longer in the list is ignored, so the current choice is kept rather than
    // cleared. The label likewise fills an empty field but does not replace one already typed.
    if (!journal.IsEmpty() && FJournaux.contains(journal))
        ChoisirJournal(journal);
    if (FLibelle->text().trimmed().isEmpty())
        FLibelle->setText(ComptaJson::Texte(trame, "libelle"));
    FModifie = true;
    ViderEditeurs();
    AppliquerEtats();
    ChargerGrille();
}

// Stores the current lines as a template, amounts included. The piece itself is not changed, so
// this works on a validated piece as well as on a draft.
void TFrComptaSaisie::SauverTrameClick() {
    if (FLignes.size() < 2) {
        Prompts::ShowInformation(
            QStringLiteral("Saisissez au moins deux lignes avant d'enregistrer une trame récurrente."));
        return;
    }
    QString code =
        QStringLiteral("TRAME_") + DateTime::ToQDate(DateTime::Today()).toString(QStringLiteral("yyyyMMdd"));
    if (!Prompts::InputText(QStringLiteral("Enregistrer comme trame OD (1/2)"),
                            QStringLiteral("Code court de la trame (ex. LOYER_MENS) :"), code))
        return;
    const QString libellePiece = FLibelle->text().trimmed();
    // Worked out after the first prompt so that, for a piece without a label, the proposal is the
    // code just typed. Cancelling either prompt writes nothing.
    QString libelle = libellePiece.isEmpty() ? code : libellePiece;
    if (!Prompts::InputText(QStringLiteral("Enregistrer comme trame OD (2/2)"),
                            QStringLiteral("Libellé de la trame :"), libelle))
        return;
    auto q = TKvPgSql::CreateWrite(SaisieSqlTrameEnregistrer, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID::Empty());
    q->ParamByName(QStringLiteral("code"))->SetAsString(code.trimmed());
    q->ParamByName(QStringLiteral("libelle"))->SetAsString(libelle.trimmed());
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(JournalChoisi());
    q->ParamByName(QStringLiteral("lignes"))->SetAsString(LignesJson());
    q->Execute();
    Prompts::ShowInformation(
        QStringLiteral("Trame « %1 » enregistrée et réutilisable depuis toute saisie OD.")
            .arg(code.trimmed().toUpper()));
}

// ---------------------------------------------------------------------------------------------
// Closing

void TFrComptaSaisie::Cancel(TCloseAction &Action) {
    // The base goes first because it may set Action; the refusal below must have the last word.
    // Enregistrer stands at the end of the condition so that it runs just when there is something
    // to save.
    TFrComptaListeBase::Cancel(Action);
    // A modified piece with lines is saved without a question; a failed save keeps the window.
    if (FModifie && Editable() && !FLignes.empty() && !Enregistrer())
        Action = caNone;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaSaisie::TFoComptaSaisie(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — saisie d'une opération diverse"));
    resize(1240, 760);
}

TFrBaseFicheClass TFoComptaSaisie::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaSaisie>();
}

TFrComptaSaisie *TFoComptaSaisie::Saisie() const {
    // The cast relies on GetFrameClass above, which names TFrComptaSaisie as this window's frame;
    // changing one requires changing the other.
    return static_cast<TFrComptaSaisie *>(Cadre());
}

void TFoComptaSaisie::FormShow() {
    TenirDansEcran();
    TFoComptaBase::FormShow();
}

// An empty APiece opens a new entry. The frame is initialised through the callback, with the
// window already built, so that Cadre() exists when Saisie() is called.
int TFoComptaSaisie::Executer(QWidget *AOwner, const TGUID &APeriode, const TGUID &APiece) {
    return ExecuterFenetreModaleCompta<TFoComptaSaisie>(
        AOwner, [&](TFoComptaSaisie &AFenetre) { AFenetre.Saisie()->Initialiser(APeriode, APiece); });
}

// ---------------------------------------------------------------------------------------------
// The shared piece opener

void OuvrirPieceComptable(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode) {
    // Reads just the flag that tells a typed piece from a generated one. COALESCE turns a missing
    // flag into false, and no row counts as false too, so in doubt the preview opens.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT COALESCE((public.compta_lire_piece(:piece,:periode)->>'saisie')::boolean,false)"),
        true);
    q->ParamByName(QStringLiteral("piece"))->SetAsGuid(APiece);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(APeriode);
    q->Execute();
    const bool saisie = !q->Eof() && q->AsBoolean(0);
    // The query is released before the modal window opens; otherwise it would be held for as long
    // as the user keeps that window open.
    q.reset();
    if (saisie)
        TFoComptaSaisie::Executer(AOwner, APeriode, APiece);
    else
        TFoComptaPrevisualisation::ExecuterPiece(AOwner, APiece, APeriode);
}
