/*
 * Builds a read-only accounting list whose three views share one grid, one column table and one
 * SQL statement. The filter controls feed PreparerChargement, which freezes the typed texts, the
 * journal and the dates; LoadParams binds them to the statement, and ApresChargement shows the
 * view's columns and reads the totals from the first row. The view index ties everything together:
 * it selects the combo entry, the key sent to the server and the letter looked up in the column
 * table. The journal choice works in the same way, through a list of ids kept parallel to its
 * combo. The window class at the end hosts the frame and is registered at start-up.
 */
#include "accounting/ComptaConsultation.h"

#include "accounting/ComptaSaisie.h"
#include "accounting/HintComptes.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cmath>

namespace {

// These values are positions: the order of FcbVue's entries, of ClesVues() and of the letters in
// ConsultationVuesLettres must all follow them. The range checks also take the first as the lowest
// and the balance as the highest, so a fourth view means changing those too.
constexpr int ConsultationVueJournaux = 0;
constexpr int ConsultationVueGrandLivre = 1;
constexpr int ConsultationVueBalance = 2;

// The columns of the grid: field, caption, and the views showing it (J journals, G general
// ledger, B trial balance; none: never shown nor offered for customisation).
struct TConsultationColonne {
    // Serves as the SQL column name, the key read in each JSON line and the suffix of the grid
    // column's name, so renaming one here changes the statement and breaks the lookups that spell
    // it out.
    const char *Champ;
    const char *Titre;
    const char *Vues;
};

// The order of the rows is the order in which the grid columns are created. Rows with no view
// still get a hidden column, because their values are read by name: piece_id to open a piece, the
// totals and the count for the status line, id as the row key.
const TConsultationColonne ConsultationColonnes[] = {
    {"id", "Identifiant", ""},
    {"piece_id", "Pièce source", ""},
    {"compte", "Compte", "JGB"},
    {"libelle_compte", "Libellé du compte", "B"},
    {"auxiliaire", "Auxiliaire", "JGB"},
    {"date_comptable", "Date comptable", "JG"},
    {"journal", "Journal", "JG"},
    {"numero", "Pièce", "JG"},
    {"document", "Document", "JG"},
    {"libelle", "Libellé", "JG"},
    {"solde_initial_debit", "Initial débiteur", "B"},
    {"solde_initial_credit", "Initial créditeur", "B"},
    {"debit", "Débit période", "JGB"},
    {"credit", "Crédit période", "JGB"},
    {"solde_debit", "Solde débiteur", "B"},
    {"solde_credit", "Solde créditeur", "B"},
    {"solde", "Solde cumulé D - C", "G"},
    {"total_debit", "Total débit requête", ""},
    {"total_credit", "Total crédit requête", ""},
    {"nombre_ecritures", "Nombre écritures", ""},
};

// The amount columns, from the initial balance to the running balance.
bool ConsultationColonneMontant(const char *AChamp) {
    // The match is on the whole name, so total_debit and total_credit are not amounts here: they
    // get no number format, and SqlConsultation adds them to the select list separately.
    for (const char *m : {"solde_initial_debit", "solde_initial_credit", "debit", "credit", "solde_debit",
                          "solde_credit", "solde"})
        if (qstrcmp(m, AChamp) == 0)
            return true;
    return false;
}

// Indexed by the view number: 0 gives J, 1 gives G, 2 gives B.
const char *const ConsultationVuesLettres = "JGB";

// An unset date becomes an empty text, which the statement's NULLIF turns into NULL, meaning no
// bound is sent.
QString ConsultationDateTexte(TDateTime ADate) {
    return ADate > 0 ? DateTime::ToQDate(ADate).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Only the first ten characters count, so "2024-01-31T00:00:00" reads as 31 January 2024. An empty
// or malformed text gives 0, which BornerDates takes as a period without that bound.
TDateTime ConsultationDateLue(const QString &ATexte) {
    const QDate d = QDate::fromString(ATexte.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? DateTime::FromQDate(d) : 0;
}

// The button belongs to AParent, which deletes it; the object name lets it be found by name.
QPushButton *ConsultationBouton(QWidget *AParent, const char *ANom, const QString &ACaption,
                                const QString &AHint) {
    auto *b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(AHint);
    return b;
}

} // namespace

TFrComptaConsultation::TFrComptaConsultation(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    // The click handler reads this member only when it runs, so a function assigned after
    // construction replaces the default one.
    OuvreurPiece = OuvrirPieceComptable;
    Construire();
}

TFrComptaConsultation::~TFrComptaConsultation() = default;

// A key's position is its view number: "grand_livre" is at 1, the general ledger's entry in the
// combo.
const QStringList &TFrComptaConsultation::ClesVues() {
    static const QStringList cles = {QStringLiteral("journaux"), QStringLiteral("grand_livre"),
                                     QStringLiteral("balance")};
    return cles;
}

// Inserts the controls around the base's grid by counting positions. With the grid at 1, the title
// goes in at 0 and pushes it to 2, the filter row takes 2 and pushes it to 3, and the status label
// lands at 4, just below. Every insertion above the grid must therefore advance the counter. The
// signals are connected last, so filling the controls here starts no load.
void TFrComptaConsultation::Construire() {
    TLayoutGroup *root = GrpRoot();
    int grille = 0;
    while (grille < root->Count() && root->Child(grille)->Name() != QLatin1String("Grid"))
        ++grille;

    FlbTitre = new QLabel(QStringLiteral("Journaux, grand livre et balance"), this);
    FlbTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont police = FlbTitre->font();
    police.setBold(true);
    FlbTitre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), FlbTitre, {}, 0)->SetShowCaption(false);
    ++grille;

    // The view and the journal beside the list base's dates; the account filters on a second row.
    TLayoutGroup *filtres = root->AddLigne(QStringLiteral("grpConsultation"), grille++);
    // On a narrow screen the filters go on two lines rather than out of sight.
    filtres->SetWrap(true);
    FcbVue = new TKvComboBox(this);
    FcbVue->setObjectName(QStringLiteral("cbVue"));
    for (const char *v : {"Journaux", "Grand livre", "Balance"})
        FcbVue->AddItem(QString::fromUtf8(v));
    // Set before the change handler is assigned, and matched by the AppliquerColonnesVue call
    // further down, so the combo and the visible columns agree from the start.
    FcbVue->SetItemIndex(ConsultationVueJournaux);
    filtres->AddItem(QStringLiteral("itmVue"), FcbVue, QStringLiteral("Vue"));
    FcbJournal = new TKvComboBox(this);
    FcbJournal->setObjectName(QStringLiteral("cbJournal"));
    FcbJournal->setMinimumWidth(260);
    filtres->AddItem(QStringLiteral("itmJournal"), FcbJournal, QStringLiteral("Journal"));
    FedCompte = new Tkv7PopupEditComptable(this);
    FedCompte->setObjectName(QStringLiteral("edCompte"));
    FedCompte->SetTextHint(QStringLiteral("Tous si vide"));
    FedCompte->setMinimumWidth(150);
    filtres->AddItem(QStringLiteral("itmCompte"), FedCompte, QStringLiteral("Compte (début du numéro)"));
    FedAuxiliaire = new TKvTextEdit(this);
    FedAuxiliaire->setObjectName(QStringLiteral("edAuxiliaire"));
    FedAuxiliaire->SetTextHint(QStringLiteral("Tous si vide"));
    FedAuxiliaire->setMinimumWidth(110);
    filtres->AddItem(QStringLiteral("itmAuxiliaire"), FedAuxiliaire, QStringLiteral("Auxiliaire exact"));
    FchAuxiliaire = new TKvCheckBox(this);
    FchAuxiliaire->setObjectName(QStringLiteral("chAuxiliaire"));
    FchAuxiliaire->setText(QStringLiteral("Détail par auxiliaire"));
    filtres->AddItem(QStringLiteral("itmDetailAuxiliaire"), FchAuxiliaire)->SetShowCaption(false);
    FbtActualiser =
        ConsultationBouton(this, "btActualiser", QStringLiteral("Actualiser"),
                           QStringLiteral("Recalculer l'état comptable selon les filtres sélectionnés"));
    FbtPiece =
        ConsultationBouton(this, "btPiece", QStringLiteral("Ouvrir la pièce"),
                           QStringLiteral("Ouvrir la pièce comptable correspondant à la ligne sélectionnée"));
    // A year of a busy dossier takes the server a while: the load can be stopped.
    FbtAnnuler = ConsultationBouton(this, "btAnnuler", QStringLiteral("Annuler"),
                                    QStringLiteral("Arrêter le chargement en cours"));
    // Starts disabled, and nothing in this class enables it: the button is handed to the list base
    // through BoutonAnnulerChargement.
    FbtAnnuler->setEnabled(false);
    filtres->AddItem(QStringLiteral("itmActualiser"), FbtActualiser)->SetShowCaption(false);
    filtres->AddItem(QStringLiteral("itmAnnuler"), FbtAnnuler)->SetShowCaption(false);
    filtres->AddItem(QStringLiteral("itmPiece"), FbtPiece)->SetShowCaption(false);

    // The consultation knows no cession sessions.
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmControlCession")))
        i->SetVisible(false);
    // The list base's dates, with this window's captions.
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmDateDeb")))
        i->SetCaption(QStringLiteral("Du (inclus)"));
    // The item belongs to the base's layout; if no item has this name, the caption and hint are
    // skipped silently.
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("ItmDateFin"))) {
        i->SetCaption(QStringLiteral("Au (inclus)"));
        i->SetHint(
            QStringLiteral("Fin vide : fin de l’exercice, ou sans borne si elle n’est pas renseignée."));
    }
    DateFin()->setToolTip(
        QStringLiteral("Fin vide : fin de l’exercice, ou sans borne si elle n’est pas renseignée."));
    DateFin()->SetTextHint(QStringLiteral("Fin exercice / sans borne"));

    ++grille;
    FlbEtat =
        new QLabel(QStringLiteral("Consultation des écritures validées ; périmètre selon les droits et les "
                                  "filtres."),
                   this);
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmEtat"), FlbEtat, {}, grille)->SetShowCaption(false);

    TKv7PgSqlGridView *v = view();
    // Picked up in the loop below for the account hints, so the table must keep a "compte" row or
    // Brancher receives a null column.
    TGridColumn *compte = nullptr;
    for (const TConsultationColonne &c : ConsultationColonnes) {
        TGridColumn *col = v->CreateColumn();
        // The view's object name is the prefix; IndexColonneDate and AppliquerColonnesVue rebuild
        // the same name to find the column.
        col->SetName(v->objectName() + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Titre));
        if (!*c.Vues) {
            col->SetVisible(false);
            col->SetVisibleForCustomization(false);
        }
        if (ConsultationColonneMontant(c.Champ)) {
            // Amounts come back from the statement as text, where "100.00" compares below "20.00",
            // and a running balance only makes sense in the order the server gave the lines.
            col->SetSorting(false);
            AppliquerFormatNombreColonne(col, 2);
        }
        if (qstrcmp(c.Champ, "id") == 0)
            FitemKey = col;
        else if (qstrcmp(c.Champ, "compte") == 0)
            compte = col;
        else if (qstrcmp(c.Champ, "date_comptable") == 0) {
            col->SetEditorKind(TGridEditorKind::Date);
            col->SetValueType(TGridValueType::DateTime);
        }
    }
    AppliquerColonnesVue(ConsultationVueJournaux);
    TComptaHintComptes::Brancher({compte});

    // The combos and the check box go through FiltreModifie, the two typed fields through
    // RechercheModifiee. Setting a control from code fires these same signals, which is why
    // Initialiser and StockerFiltres do so inside MettreAJourFiltres.
    FcbVue->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };
    FcbJournal->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };
    connect(FchAuxiliaire, &QCheckBox::toggled, this, [this] { TraiterAction([this] { FiltreModifie(); }); });
    connect(FedCompte, &QLineEdit::textChanged, this, [this] { SaisieFiltreModifiee(); });
    connect(FedAuxiliaire, &QLineEdit::textChanged, this, [this] { SaisieFiltreModifiee(); });
    connect(FbtActualiser, &QPushButton::clicked, this, [this] { TraiterAction([this] { Charger(); }); });
    connect(FbtPiece, &QPushButton::clicked, this,
            [this] { ExecuterActionCompta([this] { OuvrirPiece(); }); });
    connect(FbtAnnuler, &QPushButton::clicked, this, [this] { AnnulerChargement(); });
    // Wired here as a replaceable function, so RechercheEnAttente can be answered without a real
    // drop-down list.
    CompteDeroule = [this] { return FedCompte->DroppedDown(); };
}

void TFrComptaConsultation::CreateFrame() {
    TFrComptaListeBase::CreateFrame();
    // The consultation never opens a row for editing: a double click opens its piece.
    view()->setFocus();
}

QString TFrComptaConsultation::GetTitleNode() {
    return QStringLiteral("Journaux, grand livre et balance");
}

// Gives -1 when the view has no such column.
int TFrComptaConsultation::IndexColonneDate() {
    const TGridColumn *c = view()->FindColumn(view()->objectName() + QStringLiteral("date_comptable"));
    return c ? c->Index() : -1;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TFrComptaConsultation::Initialiser(const TGUID &APeriode, const QString &AVue) {
    const QString cle = AVue.trimmed();
    if (!cle.isEmpty()) {
        // The key must match exactly, case included, once its outer spaces are trimmed: " balance
        // " gives 2, "Balance" gives -1 and is refused. Throwing here leaves the combo and the
        // period as they were, since the base's Initialiser runs only afterwards.
        const int index = ClesVues().indexOf(cle);
        if (index < 0)
            throw Exception(QStringLiteral("Vue comptable inconnue : ") + cle);
        MettreAJourFiltres([&] { FcbVue->SetItemIndex(index); });
    }
    TFrComptaListeBase::Initialiser(APeriode, cle);
}

void TFrComptaConsultation::InitialiserListe() {
    BornerDates();
    RemplirJournaux();
}

void TFrComptaConsultation::BornerDates() {
    // Pulls the dates into the period, one end at a time. For a period from 1 January to 31
    // December 2024, a start of 15 November 2023 becomes 1 January 2024, a start of 1 March 2024
    // stays, and an end of 10 February 2025 becomes 31 December 2024. A missing date takes the
    // period's own.
    TBasekvSqlGridInfoParams *p = InfoParams();
    const TDateTime debut = ConsultationDateLue(Periode().DateDeb);
    const TDateTime fin = ConsultationDateLue(Periode().DateFin);
    if (debut > 0 && (!(p->Datedeb > 0) || std::floor(p->Datedeb) < debut))
        p->Datedeb = debut;
    if (fin > 0) {
        // floor drops the time of day: an end at 18:00 on the period's last day is still within it
        // and is kept.
        if (!(p->DateFin > 0) || std::floor(p->DateFin) > fin)
            p->DateFin = fin;
    } else if (!(p->DateFin > 0)) {
        // With no end in the period either, the first display stops at today; an end already set
        // is left alone.
        p->DateFin = DateTime::Today();
    }
    // The editors are written from the bounded values because PreparerChargement reads the dates
    // back from them at each load.
    AvecDataChg([&] {
        Datedeb()->SetDate(p->Datedeb);
        DateFin()->SetDate(p->DateFin);
    });
}

void TFrComptaConsultation::RemplirJournaux() {
    // FJournaux and the combo are filled in step, so that entry i of one is the id of entry i of
    // the other. Adding, sorting or skipping an entry on one side only would make
    // PreparerChargement filter on the wrong journal.
    FJournaux.clear();
    FcbJournal->BeginUpdate();
    FcbJournal->ClearItems();
    // The empty id stands for all journals: the statement turns it into NULL.
    FJournaux << TGUID::Empty();
    FcbJournal->AddItem(QStringLiteral("Tous les journaux"));
    try {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT id,codejournal || ' - ' || categorie FROM comptajournaux ORDER BY codejournal,id"),
            true);
        for (q->Execute(); !q->Eof(); q->Next()) {
            FJournaux << q->AsUuid(0);
            FcbJournal->AddItem(q->AsString(1));
        }
    } catch (...) {
        // BeginUpdate has to be paired on the failure path too, otherwise the combo would stay in
        // its update state once the error is passed on.
        FcbJournal->EndUpdate();
        throw;
    }
    FcbJournal->EndUpdate();
    // A saved journal that is no longer in the table gives -1 from indexOf, raised to 0, so the
    // choice falls back to all journals. The cast type is spelled out because indexOf returns
    // qsizetype while 0 is an int.
    FcbJournal->SetItemIndex(std::max<qsizetype>(0, FJournaux.indexOf(FJournalSauve)));
}

// ---------------------------------------------------------------------------------------------
// Saved filters

void TFrComptaConsultation::StockerFiltres(bool ARestore) {
    // One routine works both ways: each FiltreListe call gets the current value and ARestore, and
    // the controls are written only when restoring.
    MettreAJourFiltres([&] {
        // Noeud only carries the view asked by the caller: it is not kept, so that an opening
        // without a key shows the view the user left.
        TBasekvSqlGridInfoParams *p = InfoParams();
        // The requested key is blanked just for the base's save and put back after it, so the rest
        // of the opening still sees it.
        const QString demandee = p->Noeud();
        if (!ARestore)
            p->SetNoeud(QString());
        TFrComptaListeBase::StockerFiltres(ARestore);
        if (!ARestore)
            p->SetNoeud(demandee);
        int vue = FiltreListeEntier(QStringLiteral("vue_comptable"), ARestore ? -1 : FcbVue->ItemIndex(),
                                    ARestore, 0);
        if (ARestore) {
            // A saved number outside the three views, 7 for instance, falls back to the journals
            // instead of leaving the combo with no valid choice.
            if (vue < ConsultationVueJournaux || vue > ConsultationVueBalance)
                vue = ConsultationVueJournaux;
            FcbVue->SetItemIndex(vue);
        }
        // The value saved is the journal of the last prepared load, not the combo's current entry.
        // On restore only this field is set; RemplirJournaux selects the matching entry once the
        // list is filled.
        FJournalSauve = FiltreListeGuid(QStringLiteral("journal_comptable"), FJournalSauve, ARestore);
        const QString compte =
            FiltreListeTexte(QStringLiteral("compte_comptable"), FedCompte->text(), ARestore);
        const QString auxiliaire =
            FiltreListeTexte(QStringLiteral("auxiliaire_comptable"), FedAuxiliaire->text(), ARestore);
        const bool detail = FiltreListeBooleen(QStringLiteral("detail_auxiliaire"),
                                               FchAuxiliaire->isChecked(), ARestore, false, -1);
        if (ARestore) {
            FedCompte->setText(compte);
            FedAuxiliaire->setText(auxiliaire);
            FchAuxiliaire->setChecked(detail);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Loading

QString TFrComptaConsultation::SqlConsultation() {
    // Any operator on a json answer reads all its text, and a year's answer is hundreds of
    // megabytes: it is read twice and no more. json_to_record splits it once into its totals and
    // its array, kept apart (the totals, rounded once, in a row of their own, so that each line
    // does not carry the array along); json_to_recordset then reads each line's keys once into
    // columns (the per-key operators would read a line's text again for every column). The lines
    // are the outer side of the statement, the array their scalar argument and the totals
    // scalars: the scan's ordinal is then the order of its rows and ORDER BY n sorts nothing.
    QStringList cles, colonnes;
    // Keeps the keys found in a line of the answer: 16 of the 20 table rows. The totals and the
    // count sit beside the array, not in its lines, and id is computed from ecriture_id, added
    // next as the seventeenth key.
    for (const TConsultationColonne &c : ConsultationColonnes)
        if (qstrcmp(c.Champ, "id") != 0 && !QByteArray(c.Champ).startsWith("total_") &&
            qstrcmp(c.Champ, "nombre_ecritures") != 0)
            cles << QLatin1String(c.Champ);
    // From here the order of cles is fixed: types and noms are both built from it and are matched
    // by position in the statement, with the ordinal n last.
    cles.insert(0, QStringLiteral("ecriture_id"));
    QStringList types;
    // Every key is read as text, so that an empty string can become NULL before its cast; casting
    // '' to uuid or date would raise an error.
    for (const QString &c : cles)
        types << c + QStringLiteral(" text");
    // A line without an entry id, such as a balance line, gets a key from the md5 of its view,
    // account and auxiliary: 32 hexadecimal digits, which cast to uuid. The same line thus keeps
    // its key from one load to the next. The JSON array keeps the parts apart, where plain joining
    // would confuse "41" + "1" with "4" + "11". Two such lines with the same account and auxiliary
    // would share a key.
    colonnes << QStringLiteral("COALESCE(NULLIF(l.ecriture_id, '')::uuid, "
                               "md5(jsonb_build_array(:vue::text,l.compte,l.auxiliaire)::text)::uuid) AS id")
             << QStringLiteral("NULLIF(l.piece_id, '')::uuid AS piece_id");
    for (const char *t : {"compte", "libelle_compte", "auxiliaire"})
        colonnes << QStringLiteral("l.") + QLatin1String(t);
    colonnes << QStringLiteral("NULLIF(l.date_comptable, '')::date AS date_comptable");
    for (const char *t : {"journal", "numero", "document", "libelle"})
        colonnes << QStringLiteral("l.") + QLatin1String(t);
    // Each amount leaves with exactly two decimals, "12.5" as "12.50", and stays text so no binary
    // floating point comes in between. A missing amount stays NULL.
    for (const TConsultationColonne &c : ConsultationColonnes)
        if (ConsultationColonneMontant(c.Champ))
            colonnes << QStringLiteral("round(l.%1::numeric, 2)::text AS %1").arg(QLatin1String(c.Champ));
    // The same three values are repeated on every line, so reading the first one is enough. An
    // answer with no line returns no row and therefore no totals, a case ApresChargement covers.
    for (const char *t : {"total_debit", "total_credit", "nombre_ecritures"})
        colonnes << QStringLiteral("(SELECT t.%1 FROM totaux t) AS %1").arg(QLatin1String(t));
    QStringList noms = cles;
    noms << QStringLiteral("n");
    // The empty dates and the all-zero journal id are turned into NULL here, so LoadParams can
    // always bind a value. The three-argument arg() replaces its markers in a single pass, so the
    // text inserted for one is not searched for the next.
    return QStringLiteral(
               "WITH resultat AS MATERIALIZED (SELECT public.compta_consulter(:vue, :periode, "
               "CAST(NULLIF(:debut::text, '') AS date), CAST(NULLIF(:fin::text, '') AS date), "
               "NULLIF(:journal::uuid, '00000000-0000-0000-0000-000000000000'::uuid), :compte, :auxiliaire, "
               ":detail_auxiliaire) AS a),\n"
               "parties AS MATERIALIZED (SELECT p.* FROM resultat CROSS JOIN LATERAL "
               "json_to_record(resultat.a) "
               "AS p(total_debit text, total_credit text, nombre_ecritures text, lignes json)),\n"
               "totaux AS MATERIALIZED (SELECT round(p.total_debit::numeric, 2)::text AS total_debit, "
               "round(p.total_credit::numeric, 2)::text AS total_credit, p.nombre_ecritures FROM parties p)\n"
               "SELECT %1\n"
               "FROM ROWS FROM (json_to_recordset((SELECT p.lignes FROM parties p)) AS (%2)) WITH ORDINALITY "
               "l(%3)\n"
               "ORDER BY l.n")
        .arg(colonnes.join(QStringLiteral(",\n       ")), types.join(QStringLiteral(", ")),
             noms.join(QStringLiteral(", ")));
}

QString TFrComptaConsultation::RequeteListe() {
    // The statement is the same for the three views; only the vue parameter changes what the
    // server computes.
    return SqlConsultation();
}

void TFrComptaConsultation::LoadParams() {
    // The journal and the two texts come from the values frozen by PreparerChargement, which must
    // have run first; the view and the auxiliary detail are read from the controls when this
    // function runs.
    view()->NeedParam([this](TKvPgSql &q) {
        const TBasekvSqlGridInfoParams *p = InfoParams();
        const int vue = FcbVue->ItemIndex();
        // An index outside the list sends an empty key rather than reading past its end.
        q.ParamByName(QStringLiteral("vue"))
            ->SetAsString(vue >= 0 && vue < ClesVues().size() ? ClesVues().at(vue) : QString());
        q.ParamByName(QStringLiteral("periode"))->SetAsGuid(p->CodePeriode());
        q.ParamByName(QStringLiteral("debut"))->SetAsString(ConsultationDateTexte(p->Datedeb));
        q.ParamByName(QStringLiteral("fin"))->SetAsString(ConsultationDateTexte(p->DateFin));
        q.ParamByName(QStringLiteral("journal"))->SetAsGuid(FJournalSauve);
        q.ParamByName(QStringLiteral("compte"))->SetAsString(FCompteCharge);
        q.ParamByName(QStringLiteral("auxiliaire"))->SetAsString(FAuxiliaireCharge);
        q.ParamByName(QStringLiteral("detail_auxiliaire"))->SetAsBoolean(FchAuxiliaire->isChecked());
    });
}

QStringList TFrComptaConsultation::TextesRecherche() const {
    // Trimmed just as PreparerChargement does, so a space typed at either end does not make the
    // text differ from the one loaded.
    return {FedCompte->text().trimmed(), FedAuxiliaire->text().trimmed()};
}

bool TFrComptaConsultation::RechercheEnAttente() const {
    // Calling an empty std::function throws, so a cleared CompteDeroule counts as a closed list.
    return CompteDeroule && CompteDeroule();
}

void TFrComptaConsultation::AfficherStatut(const QString &ATexte) {
    FlbEtat->setText(ATexte);
}

QString TFrComptaConsultation::TexteChargement() const {
    return QStringLiteral("Chargement des écritures validées…");
}

void TFrComptaConsultation::PreparerChargement() {
    // These copies keep the texts that LoadParams binds from following what is typed afterwards.
    FCompteCharge = FedCompte->text().trimmed();
    FAuxiliaireCharge = FedAuxiliaire->text().trimmed();
    const int vue = FcbVue->ItemIndex();
    const int journal = FcbJournal->ItemIndex();
    // A combo without a selection gives -1, as the journal one does before it is filled. The check
    // comes before the list access below, and a refusal leaves the journal, the dates and the
    // title unchanged.
    if (vue < ConsultationVueJournaux || vue > ConsultationVueBalance || journal < 0 ||
        journal >= FJournaux.size())
        throw Exception(QStringLiteral("Choisissez une vue et un journal."));
    FJournalSauve = FJournaux.at(journal);
    TBasekvSqlGridInfoParams *p = InfoParams();
    const TDateTime debut = Datedeb()->Date(), fin = DateFin()->Date();
    // A cleared editor is stored as no date. BornerDates is not applied again here, so an end the
    // user empties stays empty and reaches the statement as NULL.
    p->Datedeb = debut > 0 ? debut : NullDate;
    p->DateFin = fin > 0 ? fin : NullDate;
    FlbTitre->setText(FcbVue->Text() + QStringLiteral(" — écritures validées de l’exercice consulté"));
}

void TFrComptaConsultation::AppliquerColonnesVue(int AVue) {
    // The clamp keeps the index within the letters: -1, a combo without a selection, shows the
    // journals' columns.
    const QChar lettre = QLatin1Char(ConsultationVuesLettres[std::clamp(AVue, 0, 2)]);
    TKv7PgSqlGridView *v = view();
    // Visibility is set both ways for each column: going from the ledger to the balance hides
    // solde, marked G, and shows solde_debit, marked B. A row with no letters contains none of
    // them and stays hidden.
    for (const TConsultationColonne &c : ConsultationColonnes)
        if (TGridColumn *col = v->FindColumn(v->objectName() + QLatin1String(c.Champ)))
            col->SetVisible(QString::fromLatin1(c.Vues).contains(lettre));
}

QWidget *TFrComptaConsultation::BoutonAnnulerChargement() const {
    return FbtAnnuler;
}

void TFrComptaConsultation::ApresChargement() {
    // The view's columns win over any saved layout.
    AppliquerColonnesVue(FcbVue->ItemIndex());
    TKv7PgSqlGridView *v = view();
    // These defaults are what the status line shows when no row came back to carry the totals.
    QString nombre = QStringLiteral("0"), debit = QStringLiteral("0.00"), credit = QStringLiteral("0.00");
    if (v->DataController()->RecordCount() > 0) {
        nombre = v->GetValueByColName(QStringLiteral("nombre_ecritures"), 0).toString();
        debit = v->GetValueByColName(QStringLiteral("total_debit"), 0).toString();
        credit = v->GetValueByColName(QStringLiteral("total_credit"), 0).toString();
    }
    // The figures are the server's, taken before any filter applied in the grid itself, and the
    // text tells the user so.
    FlbEtat->setText(
        FormaterTexteNombre(nombre, 0) + QStringLiteral(" écriture(s) validée(s) dans la période — débit ") +
        FormaterTexteMontant(debit, 2) + QStringLiteral(" — crédit ") + FormaterTexteMontant(credit, 2) +
        QStringLiteral(". Périmètre selon les droits et les filtres de requête. ") +
        QStringLiteral("Les filtres locaux de grille ne recalculent pas ces totaux. Soldes dans le "
                       "même exercice."));
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrComptaConsultation::Charger() {
    Actualiser(TGUID::Empty());
}

void TFrComptaConsultation::SaisieFiltreModifiee() {
    RechercheModifiee();
}

void TFrComptaConsultation::OuvrirPiece() {
    const TGUID piece = GuidFocus(QStringLiteral("piece_id"));
    // A line without a piece, as in the balance, ends here with a message; so does a grid with no
    // usable row in focus.
    if (piece.IsEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Sélectionnez une écriture détaillée pour ouvrir sa pièce."));
        return;
    }
    // The consultation is not reloaded when the piece's window closes.
    OuvreurPiece(this, piece, InfoParams()->CodePeriode());
}

bool TFrComptaConsultation::OuvrirEnregistrement(int) {
    // Takes the same path as the button, message included, whichever mouse button is passed.
    ExecuterActionCompta([this] { OuvrirPiece(); });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaConsultation::TFoComptaConsultation(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — journaux, grand livre et balance"));
    resize(1180, 700);
}

TFrBaseFicheClass TFoComptaConsultation::GetFrameClass(const TCustomInfoParams *) {
    // Consultation() casts the frame to this class without checking, so the two must change
    // together.
    return FrameClassOf<TFrComptaConsultation>();
}

TFrComptaConsultation *TFoComptaConsultation::Consultation() const {
    // With no frame yet the cast of a null pointer stays null, which FormShow tests.
    return static_cast<TFrComptaConsultation *>(Cadre());
}

void TFoComptaConsultation::FormShow() {
    // The base goes first, so that the focus given to the grid afterwards is the one that remains.
    TFoComptaBase::FormShow();
    if (TFrComptaConsultation *c = Consultation())
        c->view()->setFocus();
}

void TFoComptaConsultation::Executer(QWidget *, const TGUID &APeriode, const QString &AVue) {
    OuvrirFenetreCompta<TFoComptaConsultation>(APeriode, AVue);
}

namespace {

// The constructor of this constant runs during static initialisation, so the window is registered
// without an explicit call. The parameter class named here is the one InfoParams() is used as
// throughout the frame.
const TInscription gInscriptionConsultation([] {
    InscrireFenetre("{86E9B352-812B-4C07-9A09-2A4160AD95CA}", FormeClasseOf<TFoComptaConsultation>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

} // namespace
