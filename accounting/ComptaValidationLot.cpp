/*
 * Lists the draft pieces of a period under a few filters and lets the user open one, or validate
 * or delete the ticked ones as a batch. Filter changes and actions lead to ChargerPieces, which
 * clears the selection and runs the list query; the NeedParam callback supplies the filter values
 * at that moment. Valider and Supprimer send ids and versions in one server call, turn the
 * answered rows into a report, then reload. FJournal and FModele hold the chosen ids, found
 * through lists kept parallel to the combos.
 */
#include "accounting/ComptaValidationLot.h"

#include "accounting/ComptaJson.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/WaitCursor.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QHash>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

const QString ValLotSqlJournaux =
    QStringLiteral("SELECT id,codejournal || ' - ' || categorie FROM comptajournaux ORDER BY codejournal,id");
// Inactive models stay in the list with a mark, so drafts made from one can still be filtered.
const QString ValLotSqlModeles = QStringLiteral("SELECT id,libelle || CASE WHEN actif THEN '' ELSE ' "
                                                "(inactif)' END FROM comptapiecesmodel ORDER BY libelle,id");
// The limit date travels as text, and NULLIF turns an empty one into null before the cast, which
// would fail on it. The selected names are the ones the grid columns are created with in
// Construire.
const QString ValLotSqlPieces =
    QStringLiteral("SELECT id,numero,date_comptable,journal,modele,document,tiers,montant,version\n"
                   "FROM public.compta_brouillons_validation(:periode,:journal,:modele,\n"
                   "CAST(NULLIF(:jusquau::text,'') AS date),:recherche)");
// Each array is sent as one text literal: the inner cast fixes the parameter's type as text, the
// outer one parses it into an array. Each answered row is a JSON object, read on the client.
const QString ValLotSqlValider = QStringLiteral(
    "SELECT r::text FROM public.compta_valider_lot(:periode,CAST(CAST(:pieces AS text) AS uuid[]),\n"
    "CAST(CAST(:versions AS text) AS text[])) r");
// The JSON is unpacked here into three columns: the outcome, the piece number or, when that is
// missing or blank, its id, and a message that is never null.
const QString ValLotSqlSupprimer = QStringLiteral(
    "SELECT r->>'resultat',COALESCE(NULLIF(r->>'numero',''),r->>'piece_id'),COALESCE(r->>'message','')\n"
    "FROM public.compta_supprimer_brouillons(:periode,CAST(CAST(:pieces AS text) AS uuid[]),\n"
    "CAST(CAST(:versions AS text) AS text[])) r");

// Fills the combo and AIds in step, so that an item index is also an index into AIds. Entry 0 is
// the empty id behind the "all" choice. With journals A and B, AIds is {empty, A, B}, and AVoulu =
// B selects item 2.
void ValLotRemplir(TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ATous, const QString &ASql,
                   const TGUID &AVoulu) {
    ACombo->ClearItems();
    AIds = {TGUID::Empty()};
    ACombo->AddItem(ATous);
    auto q = TKvPgSql::CreateRead(ASql, true);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        AIds << q->AsUuid(0);
        ACombo->AddItem(q->AsString(1));
    }
    // An id that is no longer offered gives -1 and the empty id gives 0; both select the "all"
    // entry.
    const int i = int(AIds.indexOf(AVoulu));
    ACombo->SetItemIndex(i > 0 ? i : 0);
}

} // namespace

TFrComptaValidationLot::TFrComptaValidationLot(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    FSansPeriode = true;
    Construire();
}

TFrComptaValidationLot::~TFrComptaValidationLot() = default;

void TFrComptaValidationLot::Construire() {
    TLayoutGroup *root = GrpRoot();
    ComptaLots::MasquerFiltresBase(root);
    // Position of the next insertion in the root group. If the grid is at 2, the filters take 2
    // and the title 3, which pushes the grid to 4; the state line then goes to 5, the actions to 6
    // and the report to 7.
    int grille = ComptaLots::IndexGrille(root);

    TLayoutGroup *filtres =
        root->AddGroup(QStringLiteral("grpFiltresBrouillons"), QStringLiteral("Brouillons"), grille++);
    filtres->SetDirection(ldHorizontal);
    FChoixJournal = new TKvComboBox(this);
    FChoixJournal->setObjectName(QStringLiteral("cbJournal"));
    FChoixJournal->setMinimumWidth(150);
    FChoixJournal->setMaxVisibleItems(20);
    filtres->AddItem(QStringLiteral("itmJournal"), FChoixJournal, QStringLiteral("Journal"));
    FChoixModele = new TKvComboBox(this);
    FChoixModele->setObjectName(QStringLiteral("cbModele"));
    FChoixModele->setMinimumWidth(170);
    FChoixModele->setMaxVisibleItems(20);
    filtres->AddItem(QStringLiteral("itmModele"), FChoixModele, QStringLiteral("Modèle"));
    FJusquau = new TKvDateEdit(this);
    FJusquau->setObjectName(QStringLiteral("edJusquau"));
    filtres->AddItem(QStringLiteral("itmJusquau"), FJusquau, QStringLiteral("Datés jusqu'au"));
    FRecherche = new TKvTextEdit(this);
    FRecherche->setObjectName(QStringLiteral("edRecherche"));
    FRecherche->SetTextHint(QStringLiteral("Pièce, document, tiers ou libellé, puis Entrée"));
    FRecherche->setMinimumWidth(150);
    filtres->AddItem(QStringLiteral("itmRecherche"), FRecherche, QStringLiteral("Recherche"))
        ->SetAlignHorz(ahClient);
    FBtActualiser =
        ComptaLots::Bouton(this, "btActualiser", QStringLiteral("Actualiser"),
                           QStringLiteral("Recharger la liste des brouillons en attente de validation"));
    filtres->AddItem(QStringLiteral("itmActualiser"), FBtActualiser)->SetShowCaption(false);

    auto *titre = new QLabel(
        QStringLiteral(
            "Filtrez les brouillons, cochez ceux à valider, puis Valider les pièces sélectionnées. La "
            "validation est définitive ; chaque pièce garde sa date comptable. Un brouillon à ne pas "
            "comptabiliser se retire par Supprimer les brouillons sélectionnés."),
        this);
    titre->setObjectName(QStringLiteral("lbTitre"));
    titre->setWordWrap(true);
    root->AddItem(QStringLiteral("itmTitre"), titre, {}, grille++)->SetShowCaption(false);

    // Steps over the grid, so that what follows is placed below it.
    ++grille;
    FEtat = new QLabel(QStringLiteral("Recherche des brouillons…"), this);
    FEtat->setObjectName(QStringLiteral("lbEtat"));
    FEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmEtat"), FEtat, {}, grille++)->SetShowCaption(false);
    TLayoutGroup *actions = root->AddLigne(QStringLiteral("grpActions"), grille++);
    FBtOuvrir =
        ComptaLots::Bouton(this, "btOuvrir", QStringLiteral("Ouvrir la pièce"),
                           QStringLiteral("Ouvrir le détail du brouillon sélectionné avant validation"));
    FBtValider = ComptaLots::Bouton(this, "btValider", QStringLiteral("Valider les pièces sélectionnées"),
                                    QStringLiteral("Valider définitivement tous les brouillons cochés"));
    FBtSupprimer =
        ComptaLots::Bouton(this, "btSupprimer", QStringLiteral("Supprimer les brouillons sélectionnés"),
                           QStringLiteral("Supprimer définitivement tous les brouillons cochés"));
    for (QPushButton *b : {FBtOuvrir, FBtValider, FBtSupprimer})
        actions->AddItem(QStringLiteral("itm") + b->objectName(), b)->SetShowCaption(false);
    FResultat = new TKvMemo(this);
    FResultat->setObjectName(QStringLiteral("FResultat"));
    FResultat->setReadOnly(true);
    FResultat->setMinimumHeight(90);
    FResultat->setMaximumHeight(140);
    FResultat->setPlainText(
        QStringLiteral("Le compte rendu de la validation ou de la suppression sera affiché ici."));
    root->AddItem(QStringLiteral("itmResultat"), FResultat, {}, grille++)->SetShowCaption(false);

    TKv7PgSqlGridView *v = view();
    ComptaLots::LargeursFixes(v);
    // Ouvrir and PiecesCochees read this column back by its name to know which piece a row stands
    // for.
    FitemKey = ComptaLots::Colonne(v, "id", QStringLiteral("Identifiant"), 0, true);
    ComptaLots::Colonne(v, "numero", QStringLiteral("Pièce"), 110);
    ComptaLots::Colonne(v, "date_comptable", QStringLiteral("Date comptable"), 105);
    ComptaLots::Colonne(v, "journal", QStringLiteral("Journal"), 70);
    ComptaLots::Colonne(v, "modele", QStringLiteral("Modèle"), 200);
    ComptaLots::Colonne(v, "document", QStringLiteral("Document"), 120);
    ComptaLots::Colonne(v, "tiers", QStringLiteral("Tiers"), 220);
    ComptaLots::ColonneMontant(v, "montant", QStringLiteral("Montant"));
    // Sent back with the id by both batch actions, so the server receives the version the list
    // showed and not one read at the time of the click.
    ComptaLots::Colonne(v, "version", QStringLiteral("Version"), 0, true);
    // The filters are read when the view asks for its parameters, not here, where the period and
    // the choices are not yet known. The names must match the placeholders of ValLotSqlPieces.
    v->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
        q.ParamByName(QStringLiteral("journal"))->SetAsGuid(FJournal);
        q.ParamByName(QStringLiteral("modele"))->SetAsGuid(FModele);
        q.ParamByName(QStringLiteral("jusquau"))->SetAsString(TexteJusquau());
        q.ParamByName(QStringLiteral("recherche"))->SetAsString(FRecherche->text().trimmed());
    });
    // The event does not carry the mouse button, so it is taken from the application's current
    // state; unless the right button is down, the click counts as a left one.
    v->OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *) {
        const Qt::MouseButtons boutons = QGuiApplication::mouseButtons();
        GrilleCellDblClick(record, boutons & Qt::RightButton ? Qt::RightButton : Qt::LeftButton);
    };

    // Handlers such as Valider refuse by throwing, and Qt does not support an exception leaving a
    // slot, so each one runs through ExecuterActionCompta. AHandler is captured by value because
    // the connection outlives the argument it refers to.
    auto action = [this](QPushButton *b, const std::function<void()> &AHandler) {
        connect(b, &QPushButton::clicked, this, [AHandler] { ExecuterActionCompta(AHandler); });
    };
    action(FBtActualiser, [this] { ChargerPieces(); });
    action(FBtOuvrir, [this] { Ouvrir(); });
    action(FBtValider, [this] { Valider(); });
    action(FBtSupprimer, [this] { Supprimer(); });
    FChoixJournal->OnEditValueChanged = [this](QObject *) { FiltreChoix(); };
    FChoixModele->OnEditValueChanged = [this](QObject *) { FiltreChoix(); };
    FJusquau->OnEditValueChanged = [this](QObject *) { FiltreChoix(); };
    // Typing alone starts no query; the text applies on Enter. It is read at load time, though, so
    // a text typed without Enter still counts at the next reload.
    connect(FRecherche, &QLineEdit::returnPressed, this,
            [this] { ExecuterActionCompta([this] { ChargerPieces(); }); });
}

QString TFrComptaValidationLot::GetTitleNode() {
    return QStringLiteral("Validation des pièces par lot");
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrComptaValidationLot::InitialiserListe() {
    ChargerFiltres();
}

// Opening needs no further right, and deletion follows the right to generate, not the one to
// validate. Valider and Supprimer test their right again, so the button state is not the only
// barrier.
void TFrComptaValidationLot::AppliquerDroitsActions() {
    FBtValider->setEnabled(PeutValider());
    FBtSupprimer->setEnabled(PeutGenerer());
    FBtOuvrir->setEnabled(true);
}

void TFrComptaValidationLot::ChargerFiltres() {
    // Refilling the combos changes their selected item; inside MettreAJourFiltres those changes
    // are ignored by FiltreChoix and start no load.
    MettreAJourFiltres([this] {
        ValLotRemplir(FChoixJournal, FJournaux, QStringLiteral("Tous les journaux"), ValLotSqlJournaux,
                      FJournal);
        ValLotRemplir(FChoixModele, FModeles, QStringLiteral("Tous les modèles"), ValLotSqlModeles, FModele);
    });
    // The ids are read back because a choice that is no longer offered has fallen to "all".
    // Without this, the list would stay filtered on a journal or model the combo does not show.
    FJournal = FJournaux.value(FChoixJournal->ItemIndex());
    FModele = FModeles.value(FChoixModele->ItemIndex());
}

// The search box and the limit date only filter the list, so they stay usable in read-only mode.
// They are unlocked after the base call so that this setting has the last word.
void TFrComptaValidationLot::AppliquerLectureSeule(bool Value) {
    TFrComptaListeBase::AppliquerLectureSeule(Value);
    FRecherche->SetReadOnly(false);
    FJusquau->SetReadOnly(false);
}

// Works both ways: with ARestore false the current values are handed over for storing, with true
// empty defaults go in and the stored values come back. Only the ids of the journal and model are
// set here; the combos show them once ChargerFiltres has refilled them.
void TFrComptaValidationLot::StockerFiltres(bool ARestore) {
    MettreAJourFiltres([&] {
        TFrComptaListeBase::StockerFiltres(ARestore);
        FJournal = FiltreListeGuid(QStringLiteral("journal_validation"), ARestore ? TGUID::Empty() : FJournal,
                                   ARestore);
        FModele = FiltreListeGuid(QStringLiteral("modele_validation"), ARestore ? TGUID::Empty() : FModele,
                                  ARestore);
        const QString texte = FiltreListeTexte(QStringLiteral("recherche_validation"),
                                               ARestore ? QString() : FRecherche->text(), ARestore);
        // When saving, the box is left alone, so what the user typed is not rewritten.
        if (ARestore)
            FRecherche->setText(texte);
    });
}

// Changes that come before the initialisation or from code filling the filters are dropped;
// otherwise a single refill could start several loads.
void TFrComptaValidationLot::FiltreChoix() {
    if (!Initialise() || MiseAJourFiltres())
        return;
    // QList::value gives a default id for an index out of range, such as -1 when no item is
    // selected.
    FJournal = FJournaux.value(FChoixJournal->ItemIndex());
    FModele = FModeles.value(FChoixModele->ItemIndex());
    ExecuterActionCompta([this] { ChargerPieces(); });
}

// Brings an id to one text form so that ids from different sources compare equal: surrounding
// spaces go, letters become lower case, and braces are removed only as a pair. "{AB12-CD}" becomes
// "ab12-cd".
QString TFrComptaValidationLot::CleId(const QString &AId) {
    QString t = AId.trimmed().toLower();
    if (t.startsWith(u'{') && t.endsWith(u'}'))
        t = t.mid(1, t.size() - 2);
    return t;
}

// A date of 0 or less counts as no date and gives an empty text, which the list query turns into
// null.
QString TFrComptaValidationLot::TexteJusquau() const {
    const TDateTime d = FJusquau->Date();
    return d > 0 ? ComptaJson::TexteDate(d) : QString();
}

// ---------------------------------------------------------------------------------------------
// Loading

void TFrComptaValidationLot::Actualiser(const TGUID &) {
    // The argument is not used: the query takes its period from Periode() when its parameters are
    // filled.
    ChargerPieces();
}

void TFrComptaValidationLot::ChargerPieces() {
    if (!Initialise())
        return;
    // Dropped before the reload, so that a selection made on the old list is not applied to the
    // rows of the new one.
    view()->DataController()->ClearSelection();
    ChargerListe(ValLotSqlPieces);
}

QStringList TFrComptaValidationLot::TextesRecherche() const {
    return {FRecherche->text().trimmed()};
}

void TFrComptaValidationLot::AfficherStatut(const QString &ATexte) {
    FEtat->setText(ATexte);
}

void TFrComptaValidationLot::ApresChargement() {
    // The count is that of the rows loaded under the filters, so it can be lower than the number
    // of drafts waiting.
    AfficherStatut(
        QString::number(view()->DataController()->RecordCount()) +
        QStringLiteral(" brouillon(s) — 5000 résultats maximum, du plus ancien au plus récent. La case de "
                       "l'en-tête coche tous les brouillons affichés."));
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFrComptaValidationLot::Ouvrir() {
    // Works on the focused row, whatever rows are ticked.
    const int ligne = ComptaLots::LigneFocus(view());
    const TGUID piece = ComptaLots::ChampGuid(view(), ligne, QStringLiteral("id"));
    if (ligne < 0 || piece.IsEmpty())
        throw Exception(QStringLiteral("Sélectionnez une pièce."));
    Ouvertures.Piece(window(), piece, Periode().Id);
    // The piece may have changed while it was open, which would leave an outdated version in the
    // row. The reload also clears the selection made before.
    ChargerPieces();
}

void TFrComptaValidationLot::GrilleCellDblClick(int ARecord, Qt::MouseButton AButton) {
    if (ARecord < 0 || AButton != Qt::LeftButton)
        return;
    // Ouvrir reads the focused row, so the focus must be on the clicked record before it runs.
    view()->SetFocusedRecordIndex(ARecord);
    ExecuterActionCompta([this] { Ouvrir(); });
}

// Builds three parallel lists in which one index designates one piece. The ids and versions leave
// as separate arrays paired only by position, so a row must be skipped before anything is added,
// or added to all three. Rows without an id and repeated ids are skipped: ticked A, A, B give two
// entries.
TFrComptaValidationLot::TPiecesCochees TFrComptaValidationLot::PiecesCochees() {
    TPiecesCochees p;
    for (int ligne : ComptaLots::LignesCochees(view())) {
        const TGUID id = ComptaLots::ChampGuid(view(), ligne, QStringLiteral("id"));
        if (id.IsEmpty() || p.Ids.contains(id))
            continue;
        p.Ids << id;
        p.Versions << ComptaLots::Champ(view(), ligne, QStringLiteral("version"));
        p.Numeros << ComptaLots::Champ(view(), ligne, QStringLiteral("numero"));
    }
    return p;
}

void TFrComptaValidationLot::Valider() {
    if (!PeutValider())
        throw Exception(QStringLiteral("Validation comptable non autorisée pour ce groupe."));
    // Taken once, before the question, so the pieces sent are the ones whose number the user
    // confirms.
    const TPiecesCochees p = PiecesCochees();
    if (p.Ids.isEmpty())
        throw Exception(QStringLiteral("Cochez les brouillons à valider."));
    if (Prompts::Confirm(
            QStringLiteral("Valider définitivement %1 pièce(s) ?").arg(p.Ids.size()) + u'\n' +
            QStringLiteral("Une pièce validée ne se modifie plus : elle se corrige par contrepassation. "
                           "Chaque pièce garde sa date comptable.")) != TPromptResult::Yes)
        return;
    // The server answers with ids, while the report shows the piece numbers of the grid. The keys
    // pass through CleId here and at the lookup, since the two texts may differ in case or braces.
    QHash<QString, QString> numeros;
    for (int i = 0; i < p.Ids.size(); ++i)
        numeros.insert(CleId(GuidToText(p.Ids.at(i))), p.Numeros.at(i));

    int validees = 0, refusees = 0;
    QStringList rapport;
    {
        // The block ends the wait cursor and releases the query before the reload and the message
        // box.
        TWaitCursor sablier;
        auto q = TKvPgSql::CreateWrite(ValLotSqlValider, true);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
        q->ParamByName(QStringLiteral("pieces"))->SetAsString(ComptaJson::TableauUuid(p.Ids));
        q->ParamByName(QStringLiteral("versions"))->SetAsString(ComptaJson::TableauTextes(p.Versions));
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            TJsonValue r;
            // A null or unreadable row is skipped and counts neither as validated nor as refused.
            if (q->AsIsNull(0) || !ComptaJson::EssayerObjet(q->AsString(0), r))
                continue;
            if (ComptaJson::Texte(r, "resultat") == QLatin1String("validee")) {
                ++validees;
                continue;
            }
            ++refusees;
            const QString id = ComptaJson::Texte(r, "piece_id");
            // If the answer names an id that was not in the batch, the id itself is shown in place
            // of the number.
            rapport << numeros.value(CleId(id), id) + QStringLiteral(" : ERREUR — ") +
                           ComptaJson::Texte(r, "message");
        }
    }
    // Prepended before the summary, so the final order is summary, advice, then one line per
    // refusal.
    if (refusees > 0)
        rapport.prepend(QStringLiteral("Les pièces refusées restent en brouillon : ouvrez-les pour lire la "
                                       "cause, régénérez-les si le document "
                                       "ou le modèle a changé, puis rechargez la liste. Un brouillon qui ne "
                                       "doit pas être comptabilisé se "
                                       "retire par Supprimer les brouillons sélectionnés."));
    const QString resume =
        QStringLiteral("%1 pièce(s) validée(s), %2 refusée(s).").arg(validees).arg(refusees);
    rapport.prepend(resume);
    FResultat->setPlainText(rapport.join(u'\n'));
    // The report is already displayed, so it does not depend on the reload; the message box comes
    // last, over the refreshed list.
    ChargerPieces();
    // A single line means the summary stands alone, without refusal. With three pieces and one
    // refused, the report has three lines (summary, advice, error) and a warning is shown.
    if (rapport.size() == 1)
        Prompts::ShowInformation(resume);
    else
        Prompts::ShowWarning(resume);
}

// Follows the same course as Valider, but needs no map of numbers because the query already
// returns the number or the id to display.
void TFrComptaValidationLot::Supprimer() {
    if (!PeutGenerer())
        throw Exception(QStringLiteral("Suppression de brouillons non autorisée pour ce groupe."));
    const TPiecesCochees p = PiecesCochees();
    if (p.Ids.isEmpty())
        throw Exception(QStringLiteral("Cochez les brouillons à supprimer."));
    if (Prompts::Ask(
            TPromptKind::Warning,
            QStringLiteral("Supprimer %1 brouillon(s) ?").arg(p.Ids.size()) + u'\n' +
                QStringLiteral("Leurs écritures sont effacées et leurs documents redeviennent sans pièce ; "
                               "leurs numéros ne seront pas réattribués. Les pièces validées ne sont jamais "
                               "supprimées."),
            pbYesNo) != TPromptResult::Yes)
        return;
    int supprimes = 0, conserves = 0;
    QStringList rapport;
    {
        TWaitCursor sablier;
        auto q = TKvPgSql::CreateWrite(ValLotSqlSupprimer, true);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
        q->ParamByName(QStringLiteral("pieces"))->SetAsString(ComptaJson::TableauUuid(p.Ids));
        q->ParamByName(QStringLiteral("versions"))->SetAsString(ComptaJson::TableauTextes(p.Versions));
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            // Any outcome other than this one counts as kept and adds a line with the server's
            // message.
            if (q->AsString(0) == QLatin1String("supprimee")) {
                ++supprimes;
                continue;
            }
            ++conserves;
            rapport << q->AsString(1) + QStringLiteral(" : CONSERVÉ — ") + q->AsString(2);
        }
    }
    const QString resume =
        QStringLiteral("%1 brouillon(s) supprimé(s), %2 conservé(s).").arg(supprimes).arg(conserves);
    rapport.prepend(resume);
    FResultat->setPlainText(rapport.join(u'\n'));
    ChargerPieces();
    // Four drafts all deleted leave only the summary, hence an information; one kept adds a second
    // line, hence a warning.
    if (rapport.size() == 1)
        Prompts::ShowInformation(resume);
    else
        Prompts::ShowWarning(resume);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaValidationLot::TFoComptaValidationLot(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — validation par lot"));
    resize(1180, 720);
}

TFrBaseFicheClass TFoComptaValidationLot::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaValidationLot>();
}

TFrComptaValidationLot *TFoComptaValidationLot::Validation() const {
    // The cast relies on GetFrameClass naming this same frame class; the two must change together.
    return static_cast<TFrComptaValidationLot *>(Cadre());
}

void TFoComptaValidationLot::Executer(const TGUID &APeriode) {
    OuvrirFenetreCompta<TFoComptaValidationLot>(APeriode);
}

namespace {

// A namespace-scope object, built at program start, so the registration needs no explicit call. It
// ties the identifier to the window class and to the class of its parameters.
const TInscription gInscriptionComptaValidationLot([] {
    InscrireFenetre("{3A9D6E47-1C2B-4B85-8F3E-6A0C9D27B5E1}", FormeClasseOf<TFoComptaValidationLot>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

} // namespace
