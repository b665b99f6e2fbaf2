/*
 * Shows the closing state of one exercise and runs the server functions that lock months, reopen
 * the last locked one and close the year. Initialiser settles which exercise is shown; a load then
 * reads a JSON state, which AppliquerEtat turns into fields, texts and enabled controls, and fills
 * the month grid from the same server function. Each writing action follows one path:
 * VerifierBouton, a confirmation, one write query, then Actualiser. No action edits the fields
 * itself, so what the screen shows after a write comes from a fresh read of the server's state.
 */
#include "accounting/ComptaCloture.h"

#include "accounting/ComptaJson.h"
#include "accounting/ComptaLots.h"
#include "accounting/ComptaSaisie.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/WaitCursor.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDate>
#include <QtCore/QVariant>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The exercise the screen opens on: the earliest one still open in accounting that the group
// sees, else the one given, else the session's.
const QString ClotSqlExercice = QStringLiteral(
    "SELECT COALESCE((SELECT pc.id FROM periodeclotures pc WHERE NOT pc.compta_cloture\n"
    " AND (velmor_runtime.dra_attrib('dra_periodeclotures', pc.id) & 8) = 8 ORDER BY pc.datedeb, pc.id LIMIT "
    "1),\n"
    " NULLIF(:periode::uuid, '00000000-0000-0000-0000-000000000000'::uuid), public.get_current_period_id())");
// InitialiserListe reads these columns by position: id first, then the label. Sorting by id after
// the code keeps the order stable when two journals share a code.
const QString ClotSqlJournaux = QStringLiteral(
    "SELECT id,codejournal || ' - ' || categorie FROM comptajournaux WHERE typex=6 ORDER BY codejournal,id");
const QString ClotSqlEtat = QStringLiteral("SELECT public.compta_etat_cloture(:periode)::text");
// NULLIF turns an empty month into NULL before the cast, because PostgreSQL refuses to cast an
// empty text to a date. Verrouiller itself refuses a month without a full date before it gets
// here.
const QString ClotSqlVerrouiller = QStringLiteral(
    "SELECT public.compta_verrouiller_mois(:periode,CAST(NULLIF(:mois::text,'') AS date))::text");
const QString ClotSqlRouvrir = QStringLiteral("SELECT public.compta_rouvrir_mois(:periode)::text");
const QString ClotSqlCloturer =
    QStringLiteral("SELECT public.compta_cloturer_exercice(:periode,:journal)::text");

// Only the exact text "true" counts as true; whatever else Texte returns for the key reads as
// false.
bool ClotVrai(const TJsonValue &AEtat, const char *ACle) {
    return ComptaJson::Texte(AEtat, ACle) == QLatin1String("true");
}

// A date cell of the grid as "yyyy-mm-dd" (empty when there is none), whatever type holds it.
QString ClotDateCellule(const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull())
        return {};
    // Verrouiller sends this text to the server as a date, so each type must end in the same form:
    // a QDate of 1 March 2025 gives "2025-03-01", and a QDateTime gives the same once its time is
    // dropped.
    switch (AValeur.metaType().id()) {
    case QMetaType::QDate:
        return AValeur.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return AValeur.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    // The plain text of a floating-point value would be digits, not a date, hence the separate
    // conversion.
    case QMetaType::Double:
        return ComptaJson::TexteDate(AValeur.toDouble());
    default:
        // Keeps the date part of a longer text: "2025-03-01T00:00:00" becomes "2025-03-01".
        // Nothing checks here that the text is a date; a result under ten characters is refused by
        // Verrouiller.
        return AValeur.toString().left(10);
    }
}

} // namespace

TFrComptaCloture::TFrComptaCloture(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    FSansPeriode = true;
    OuvreurPiece = [](QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode) {
        OuvrirPieceComptable(AOwner, APiece, APeriode);
    };
    Construire();
}

TFrComptaCloture::~TFrComptaCloture() = default;

void TFrComptaCloture::Construire() {
    TLayoutGroup *root = GrpRoot();
    ComptaLots::MasquerFiltresBase(root);
    // The item is hidden, not removed, so it stays in the container under its name.
    for (int i = 0; i < Container()->Count(); ++i)
        if (Container()->Child(i)->Name() == QLatin1String("itmControlCession"))
            Container()->Child(i)->SetVisible(false);
    // Running insertion index that places the screen's own rows around the grid. If the grid is at
    // 2, the title takes 2 and the status 3, which pushes the grid to 4; the lone increment after
    // them steps over it, so the lock group lands at 5, below the grid, followed by the closing
    // group and the blocking reasons. A row added above the grid must advance the index too.
    int grille = ComptaLots::IndexGrille(root);

    FTitre = new QLabel(QStringLiteral("Clôture comptable"), this);
    FTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont police = FTitre->font();
    police.setBold(true);
    FTitre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), FTitre, {}, grille++)->SetShowCaption(false);
    FEtat = new QLabel(QStringLiteral("Chargement de l'état de l'exercice…"), this);
    FEtat->setObjectName(QStringLiteral("lbEtat"));
    FEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmEtat"), FEtat, {}, grille++)->SetShowCaption(false);
    ++grille;

    TLayoutGroup *verrou =
        root->AddGroup(QStringLiteral("grpVerrouillage"), QStringLiteral("Verrouillage des mois"), grille++);
    verrou->SetDirection(ldHorizontal);
    FBtVerrouiller =
        ComptaLots::Bouton(this, "btVerrouiller", QStringLiteral("Verrouiller jusqu'au mois sélectionné"),
                           QStringLiteral("Verrouiller tous les mois jusqu'au mois sélectionné inclus"));
    FBtRouvrir = ComptaLots::Bouton(this, "btRouvrir", QStringLiteral("Rouvrir le dernier mois verrouillé"),
                                    QStringLiteral("Rouvrir le dernier mois verrouillé de l'exercice"));
    verrou->AddItem(QStringLiteral("itmVerrouiller"), FBtVerrouiller)->SetShowCaption(false);
    verrou->AddItem(QStringLiteral("itmRouvrir"), FBtRouvrir)->SetShowCaption(false);

    TLayoutGroup *cloture = root->AddGroup(QStringLiteral("grpCloture"),
                                           QStringLiteral("Clôture de l'exercice et à-nouveaux"), grille++);
    cloture->SetDirection(ldHorizontal);
    FChoixJournal = new TKvComboBox(this);
    FChoixJournal->setObjectName(QStringLiteral("cbJournal"));
    FChoixJournal->setMinimumWidth(240);
    cloture->AddItem(QStringLiteral("itmJournal"), FChoixJournal, QStringLiteral("Journal des à-nouveaux"));
    FBtCloturer =
        ComptaLots::Bouton(this, "btCloturer", QStringLiteral("Clôturer l'exercice en comptabilité"),
                           QStringLiteral("Verrouiller tous les mois et créer les à-nouveaux dans "
                                          "l'exercice suivant"));
    FBtOuvrir = ComptaLots::Bouton(this, "btOuvrirAnouveaux", QStringLiteral("Ouvrir les à-nouveaux"),
                                   QStringLiteral("Ouvrir la pièce d'à-nouveaux de l'exercice"));
    cloture->AddItem(QStringLiteral("itmCloturer"), FBtCloturer)->SetShowCaption(false);
    cloture->AddItem(QStringLiteral("itmOuvrirAnouveaux"), FBtOuvrir)->SetShowCaption(false);

    FBlocages = new QLabel(this);
    FBlocages->setObjectName(QStringLiteral("lbBlocages"));
    FBlocages->setWordWrap(true);
    root->AddItem(QStringLiteral("itmBlocages"), FBlocages, {}, grille++)->SetShowCaption(false);

    // No state has been read yet, so nothing may be clicked; ActiverControles later decides from
    // the rights and the state.
    for (QWidget *w :
         std::initializer_list<QWidget *>{FBtVerrouiller, FBtRouvrir, FBtCloturer, FBtOuvrir, FChoixJournal})
        w->setEnabled(false);

    TKv7PgSqlGridView *v = view();
    ComptaLots::LargeursFixes(v);
    // The column names here must match the aliases in RequeteListe. Verrouiller also reads "debut"
    // and "mois" back by name, so renaming either means changing all three places.
    FitemKey = ComptaLots::Colonne(v, "id", QStringLiteral("Identifiant"), 0, true);
    ComptaLots::Colonne(v, "mois", QStringLiteral("Mois"), 150);
    ComptaLots::Colonne(v, "debut", QStringLiteral("Du"), 100);
    ComptaLots::Colonne(v, "fin", QStringLiteral("Au"), 100);
    ComptaLots::Colonne(v, "etat", QStringLiteral("État"), 100);
    ComptaLots::Colonne(v, "brouillons", QStringLiteral("Brouillons"), 90);
    ComptaLots::Colonne(v, "validees", QStringLiteral("Pièces validées"), 110);
    ComptaLots::ColonneMontant(v, "debit", QStringLiteral("Débit validé"))->SetWidth(140);
    ComptaLots::ColonneMontant(v, "credit", QStringLiteral("Crédit validé"))->SetWidth(140);
    // The exercise is asked for when the query needs its parameter, not now: this runs from the
    // constructor, before Initialiser has chosen one.
    v->NeedParam([this](TKvPgSql &q) { q.ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id); });
    v->OnCellDblClick = [this](TGridTableView *, int, TGridColumn *) { GrilleDoubleClic(); };

    // The handlers raise their refusals as exceptions, and Qt does not support an exception
    // leaving a slot, so each click goes through ExecuterActionCompta. The inner lambda captures
    // AHandler by copy because the reference is to a temporary that is gone by the time of the
    // click.
    auto action = [this](QPushButton *b, const std::function<void()> &AHandler) {
        connect(b, &QPushButton::clicked, this, [AHandler] { ExecuterActionCompta(AHandler); });
    };
    action(FBtVerrouiller, [this] { Verrouiller(); });
    action(FBtRouvrir, [this] { Rouvrir(); });
    action(FBtCloturer, [this] { Cloturer(); });
    action(FBtOuvrir, [this] { OuvrirAnouveaux(); });
}

QString TFrComptaCloture::GetTitleNode() {
    return QStringLiteral("Clôture comptable");
}

// ---------------------------------------------------------------------------------------------
// Start

void TFrComptaCloture::Initialiser(const TGUID &APeriode, const QString &AVue) {
    // Without the right to consult nothing is read, not even which exercise to show.
    FPeutValider = ComptaSession::LireDroits(false).Valider;
    // The given exercise is only a fallback. With 2023 closed and 2024 and 2025 open and visible,
    // 2024 is chosen even when APeriode is 2025. A nil APeriode becomes NULL in the query, which
    // then falls through to the session's exercise.
    auto q = TKvPgSql::CreateRead(ClotSqlExercice, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(APeriode);
    q->Execute();
    // No row, or a NULL when no rule found an exercise, leaves APeriode as given for the base
    // class to deal with.
    const TGUID choisi = !q->Eof() && !q->AsIsNull(0) ? q->AsUuid(0) : APeriode;
    q.reset();
    // The chosen exercise, whichever rule chose it, must be one the group sees and may consult.
    TFrComptaListeBase::Initialiser(choisi, AVue);
}

void TFrComptaCloture::InitialiserListe() {
    // Replaces the right read early in Initialiser with the one the base class holds; the enabling
    // rules and the refusals both use this field.
    FPeutValider = PeutValider();
    FChoixJournal->ClearItems();
    // FJournaux and the combo's items are parallel lists: the same index gives a journal's id in
    // one and its label in the other. They are emptied and filled together, because Cloturer sends
    // the id found at the selected index.
    FJournaux.clear();
    auto q = TKvPgSql::CreateRead(ClotSqlJournaux, true);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        FJournaux << q->AsUuid(0);
        FChoixJournal->AddItem(q->AsString(1));
    }
    // The first journal is preselected. With no journal the index is -1, which Cloturer turns into
    // a message telling how to create one.
    FChoixJournal->SetItemIndex(FJournaux.isEmpty() ? -1 : 0);
}

void TFrComptaCloture::AppliquerDroitsActions() {
    ActiverControles();
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrComptaCloture::Actualiser(const TGUID &) {
    // Until the frame is initialised there is no settled exercise to query, so an early refresh
    // does nothing.
    if (!Initialise())
        return;
    ChargerListe(RequeteListe());
}

// Builds the grid from the "mois" array of the document that also supplies the status, one row per
// element x.l. The row id is derived from the month's first day. A debit or credit of "0.00"
// becomes NULL, leaving the cell without a value, while "1250.00" stays 1250.00; the comparison is
// on text, so another spelling of zero would be kept.
QString TFrComptaCloture::RequeteListe() {
    return SqlListeDocument(
        QStringLiteral("public.compta_etat_cloture(:periode)"),
        IdSynthetique(QStringLiteral("mois"), QStringLiteral("x.l->>'debut'")) +
            QStringLiteral(
                " AS id, x.l->>'libelle' AS mois, (x.l->>'debut')::date AS debut,\n"
                "(x.l->>'fin')::date AS fin,\n"
                "CASE WHEN (x.l->>'verrouille')::boolean THEN 'Verrouillé' ELSE 'Ouvert' END AS etat,\n"
                "(x.l->>'brouillons')::integer AS brouillons, (x.l->>'validees')::integer AS validees,\n"
                "NULLIF(x.l->>'debit','0.00')::numeric AS debit, NULLIF(x.l->>'credit','0.00')::numeric "
                "AS credit"),
        QStringLiteral("mois"));
}

// The base class's status texts share this label with the sentence AppliquerEtat composes; the
// last one written is the one shown.
void TFrComptaCloture::AfficherStatut(const QString &ATexte) {
    FEtat->setText(ATexte);
}

void TFrComptaCloture::PreparerChargement() {
    // The state first: the grid follows it, and a state that cannot be read empties the grid.
    auto q = TKvPgSql::CreateRead(ClotSqlEtat, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
    q->Execute();
    // A missing row and a NULL both become the empty text, which AppliquerEtat rejects with an
    // exception, so the load stops here instead of showing months under an outdated state.
    const QString etat = q->Eof() || q->AsIsNull(0) ? QString() : q->AsString(0);
    q.reset();
    AppliquerEtat(etat);
}

// Works by position alone, without checking that the text is a date: "2025-03-31" gives "31", "03"
// and "2025", hence "31/03/2025".
QString TFrComptaCloture::DateAffichee(const QString &ATexte) {
    if (ATexte.size() < 10)
        return {};
    return ATexte.mid(8, 2) + u'/' + ATexte.mid(5, 2) + u'/' + ATexte.left(4);
}

void TFrComptaCloture::AppliquerEtat(const QString &AEtat) {
    TJsonValue e;
    // Parsing comes before any field is assigned, so an unreadable answer leaves the previous
    // fields and texts as they were.
    if (!ComptaJson::EssayerObjet(AEtat, e))
        throw Exception(QStringLiteral("État de clôture illisible."));
    FNom = ComptaJson::Texte(e, "nom");
    FClos = ClotVrai(e, "cloture_comptable");
    FCloturable = ClotVrai(e, "cloturable");
    FSuivant = ComptaJson::Texte(e, "suivant");
    FResultat = ComptaJson::Texte(e, "resultat");
    FVerrou = ComptaJson::Texte(e, "verrou_jusquau");
    bool entier = false;
    FLignesAnouveaux = ComptaJson::Texte(e, "lignes_anouveaux").toInt(&entier);
    // A count that is absent or not a whole number is taken as zero lines.
    if (!entier)
        FLignesAnouveaux = 0;

    // An exercise may have no end date: the title then reads "(du 01/01/2025, sans date de fin)"
    // instead of "(du 01/01/2025 au 31/12/2025)".
    const QString fin = ComptaJson::Texte(e, "fin");
    FTitre->setText(QStringLiteral("Clôture comptable — exercice ") + FNom + QStringLiteral(" (du ") +
                    DateAffichee(ComptaJson::Texte(e, "debut")) +
                    (fin.isEmpty() ? QStringLiteral(", sans date de fin)")
                                   : QStringLiteral(" au ") + DateAffichee(fin) + u')'));

    // The opening piece this closing made, else the one it received.
    const TJsonValue *piece = nullptr;
    // Reset on each call, since the method runs again after every action and a flag left from the
    // previous state would label a created piece as received. A key holding JSON null is not an
    // object and counts as absent.
    FAnouveauxRecus = false;
    if (e.contains("anouveaux") && e["anouveaux"].is_object()) {
        piece = &e["anouveaux"];
    } else if (e.contains("anouveaux_recus") && e["anouveaux_recus"].is_object()) {
        piece = &e["anouveaux_recus"];
        FAnouveauxRecus = true;
    }
    // Without a piece both ids are emptied, which disables the open button and prevents a piece of
    // an earlier state from being opened.
    FAnouveaux = piece ? ComptaJson::Guid(*piece, "id") : TGUID::Empty();
    FPeriodeAnouveaux = piece ? ComptaJson::Guid(*piece, "periode_id") : TGUID::Empty();

    QString comptabilite;
    if (FClos)
        comptabilite = QStringLiteral("close le ") + DateAffichee(ComptaJson::Texte(e, "cloture_le")) +
                       QStringLiteral(" par ") + ComptaJson::Texte(e, "cloture_par");
    else if (!FVerrou.isEmpty())
        comptabilite = QStringLiteral("ouverte, verrouillée jusqu’au ") + DateAffichee(FVerrou);
    else
        comptabilite = QStringLiteral("ouverte, aucun mois verrouillé");
    QString statut =
        QStringLiteral("Clôture commerciale : ") +
        (ClotVrai(e, "cloture_commerciale") ? QStringLiteral("faite") : QStringLiteral("non faite")) +
        QStringLiteral(". Comptabilité : ") + comptabilite + QStringLiteral(". Brouillons : ") +
        ComptaJson::Texte(e, "brouillons") + u'.';
    // The result is shown only while the exercise is open. The sign is replaced by a word:
    // "-1250.00" loses its minus and is announced as "perte", a positive amount as "bénéfice", and
    // zero gets neither word.
    if (!FClos && !FResultat.isEmpty()) {
        const TMontant resultat = TMontant::Lire(FResultat);
        QString absolu = resultat.Texte();
        if (absolu.startsWith(u'-'))
            absolu.remove(0, 1);
        statut += QStringLiteral(" Résultat des pièces validées : ") +
                  (resultat.Unites() > 0   ? QStringLiteral("bénéfice ")
                   : resultat.Unites() < 0 ? QStringLiteral("perte ")
                                           : QString()) +
                  FormaterTexteMontant(absolu, 2) + u'.';
    }
    if (!FSuivant.isEmpty())
        statut += QStringLiteral(" Exercice suivant : ") + FSuivant + u'.';
    if (piece)
        statut += QStringLiteral(" À-nouveaux ") +
                  (FAnouveauxRecus ? QStringLiteral("reçus") : QStringLiteral("créés")) +
                  QStringLiteral(" : pièce ") + ComptaJson::Texte(*piece, "numero") + QStringLiteral(" (") +
                  (ComptaJson::Texte(*piece, "statut") == QLatin1String("validee")
                       ? QStringLiteral("validée")
                       : QStringLiteral("brouillon à valider")) +
                  QStringLiteral(").");
    FEtat->setText(statut);

    // The reasons are appended one by one, so the old ones must go first. The text is kept in a
    // field because VerifierBouton reuses it in its refusal. Each reason starts with a line break
    // and a bullet, so the list can follow the colon directly; one that is not a string is shown
    // as raw JSON rather than dropped.
    FRaisons.clear();
    if (e.contains("blocages") && e["blocages"].is_array())
        for (const TJsonValue &b : e["blocages"])
            FRaisons += QStringLiteral("\n• ") + (b.is_string() ? Json::AsString(b) : Json::Dump(b));
    if (FClos)
        FBlocages->setText(QStringLiteral(
            "Exercice clos : ses pièces se corrigent par contrepassation dans un exercice ouvert."));
    else if (FCloturable)
        FBlocages->setText(QStringLiteral("L’exercice peut être clôturé : ") +
                           QString::number(FLignesAnouveaux) +
                           QStringLiteral(" ligne(s) d’à-nouveaux iront dans ") + FSuivant + u'.');
    else
        FBlocages->setText(QStringLiteral("Clôture impossible pour le moment :") + FRaisons);
    // Must stay last: it reads the closed flag, the lock date, the closable flag and the piece id
    // assigned above.
    ActiverControles();
}

// Single place for the enabling rules. With the right to validate, an open exercise and no locked
// month, locking is enabled but reopening is not, since FVerrou is empty. Opening the opening
// piece needs no right to validate, only a piece.
void TFrComptaCloture::ActiverControles() {
    FBtVerrouiller->setEnabled(FPeutValider && !FClos);
    FBtRouvrir->setEnabled(FPeutValider && !FClos && !FVerrou.isEmpty());
    FChoixJournal->setEnabled(FPeutValider && FCloturable);
    FBtCloturer->setEnabled(FPeutValider && FCloturable);
    FBtOuvrir->setEnabled(!FAnouveaux.IsEmpty());
    FBtOuvrir->setText(FAnouveauxRecus ? QStringLiteral("Ouvrir les à-nouveaux reçus")
                                       : QStringLiteral("Ouvrir les à-nouveaux"));
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFrComptaCloture::VerifierBouton(QPushButton *ABouton) {
    // The handlers are public and can be called without a click, so the button's state is computed
    // again before it is trusted as the answer.
    ActiverControles();
    if (ABouton->isEnabled())
        return;
    // The causes are tested from the most general to the most specific: missing right, closed
    // exercise, then the button's own condition. Under the rules of ActiverControles, the lock
    // button can only be off for the first two, so the final message concerns the closing button.
    if (!FPeutValider)
        throw Exception(QStringLiteral("Validation comptable non autorisée pour ce groupe."));
    if (FClos)
        throw Exception(QStringLiteral(
            "Exercice clos : ses pièces se corrigent par contrepassation dans un exercice ouvert."));
    if (ABouton == FBtRouvrir)
        throw Exception(QStringLiteral("Aucun mois n’est verrouillé."));
    throw Exception(QStringLiteral("Clôture impossible pour le moment :") + FRaisons);
}

QString TFrComptaCloture::Journal() const {
    const int i = FChoixJournal->ItemIndex();
    return i >= 0 && i < FJournaux.size() ? FChoixJournal->ItemText(i) : QString();
}

void TFrComptaCloture::Verrouiller() {
    VerifierBouton(FBtVerrouiller);
    // With no focused row the index is negative, the date stays empty and the user is asked to
    // select a month.
    const int ligne = ComptaLots::LigneFocus(view());
    const QString debut =
        ligne < 0 ? QString() : ClotDateCellule(view()->GetValueByColName(QStringLiteral("debut"), ligne));
    if (debut.size() < 10)
        throw Exception(QStringLiteral("Sélectionnez le dernier mois à verrouiller."));
    const QString mois = ComptaLots::Champ(view(), ligne, QStringLiteral("mois"));
    if (Prompts::Confirm(
            QStringLiteral("Verrouiller tous les mois jusqu’à ") + mois + QStringLiteral(" inclus ?") +
            u'\n' +
            QStringLiteral("Aucune pièce datée de ces mois ne pourra plus être générée, saisie, modifiée "
                           "ni validée. ") +
            QStringLiteral("Le dernier mois verrouillé pourra être rouvert tant que l’exercice n’est pas "
                           "clôturé.")) != TPromptResult::Yes)
        return;
    {
        // The block destroys the write query and the wait cursor before the reload starts. The
        // month goes out as its first day, for instance "2025-03-01" to lock up to and including
        // March.
        TWaitCursor sablier;
        auto q = TKvPgSql::CreateWrite(ClotSqlVerrouiller, true);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
        q->ParamByName(QStringLiteral("mois"))->SetAsString(debut);
        q->Execute();
    }
    Actualiser(TGUID::Empty());
}

void TFrComptaCloture::Rouvrir() {
    VerifierBouton(FBtRouvrir);
    // The date shown comes from the last state read, but the write sends only the exercise: which
    // month is reopened is decided by the server.
    if (Prompts::Confirm(QStringLiteral("Rouvrir le dernier mois verrouillé (jusqu’au ") +
                         DateAffichee(FVerrou) + QStringLiteral(") ?")) != TPromptResult::Yes)
        return;
    {
        TWaitCursor sablier;
        auto q = TKvPgSql::CreateWrite(ClotSqlRouvrir, true);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
        q->Execute();
    }
    Actualiser(TGUID::Empty());
}

void TFrComptaCloture::Cloturer() {
    VerifierBouton(FBtCloturer);
    const int i = FChoixJournal->ItemIndex();
    // The button can be enabled while no journal exists, because ActiverControles does not look at
    // the list; the check also protects the access to FJournaux below.
    if (i < 0 || i >= FJournaux.size())
        throw Exception(
            QStringLiteral("Choisissez le journal des à-nouveaux. S’il n’existe pas, créez un journal de "
                           "type « À-nouveaux » dans Paramètres → Comptabilité → Journaux."));
    // Copies, because Actualiser rewrites FNom and FSuivant before the final message, which must
    // use the names the user confirmed.
    const QString nom = FNom;
    const QString suivant = FSuivant;
    if (Prompts::Ask(
            TPromptKind::Warning,
            QStringLiteral("Clôturer définitivement l’exercice ") + nom +
                QStringLiteral(" en comptabilité ?") + QStringLiteral("\n\n") +
                QStringLiteral("Tous ses mois seront verrouillés et aucune pièce ne pourra plus y être "
                               "enregistrée. ") +
                QString::number(FLignesAnouveaux) +
                QStringLiteral(" ligne(s) d’à-nouveaux seront créées en brouillon dans l’exercice ") +
                suivant + QStringLiteral(", journal ") + Journal() + QStringLiteral(", à valider ensuite.") +
                QStringLiteral("\n\n") + QStringLiteral("Cette opération est irréversible."),
            pbYesNo) != TPromptResult::Yes)
        return;
    {
        TWaitCursor sablier;
        auto q = TKvPgSql::CreateWrite(ClotSqlCloturer, true);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
        q->ParamByName(QStringLiteral("journal"))->SetAsGuid(FJournaux.at(i));
        q->Execute();
    }
    Actualiser(TGUID::Empty());
    // Relies on the reload just above. No piece, or only one received from another exercise, means
    // this closing created none, so there was no balance to carry over; otherwise the message
    // points to the button that opens the new draft.
    Prompts::ShowInformation(QStringLiteral("Exercice ") + nom + QStringLiteral(" clos en comptabilité.") +
                             (FAnouveaux.IsEmpty() || FAnouveauxRecus
                                  ? QStringLiteral(" Aucun solde à reporter.")
                                  : QStringLiteral(" Les à-nouveaux sont à valider dans l’exercice ") +
                                        suivant + QStringLiteral(" : bouton « Ouvrir les à-nouveaux ».")));
}

void TFrComptaCloture::OuvrirAnouveaux() {
    if (FAnouveaux.IsEmpty())
        throw Exception(QStringLiteral("Aucune pièce d’à-nouveaux pour cet exercice."));
    // The piece's own exercise is passed along, as a created piece lives in the next exercise, not
    // in the one on screen. The reload that follows picks up a change of its status, such as draft
    // to validated.
    OuvreurPiece(window(), FAnouveaux, FPeriodeAnouveaux);
    Actualiser(TGUID::Empty());
}

bool TFrComptaCloture::GrilleDoubleClic() {
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaCloture::TFoComptaCloture(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — clôture comptable"));
    resize(1180, 700);
}

TFrBaseFicheClass TFoComptaCloture::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaCloture>();
}

TFrComptaCloture *TFoComptaCloture::Cloture() const {
    // The cast holds because GetFrameClass names TFrComptaCloture as this window's frame class;
    // changing one requires changing the other. A null frame stays null.
    return static_cast<TFrComptaCloture *>(Cadre());
}

void TFoComptaCloture::Executer(QWidget *, const TGUID &APeriode) {
    // The owner is ignored; only the exercise is passed on to the new window.
    OuvrirFenetreCompta<TFoComptaCloture>(APeriode);
}

namespace {

// This constant exists for its registration effect: the lambda ties the identifier to the window
// class and its parameter class. Code that refers to the window by this identifier depends on it
// staying unchanged.
const TInscription gInscriptionComptaCloture([] {
    InscrireFenetre("{757CEA5C-C5C6-42A7-B8D1-106E7D4AF92E}", FormeClasseOf<TFoComptaCloture>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

} // namespace
