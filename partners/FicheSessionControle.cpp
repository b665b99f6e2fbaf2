/*
 * Drives the edit window of a session record from loading to deletion. Construire lays out and
 * binds the editors, InitComponent supplies the SQL, and CreateFrame fills the combos before
 * Actualiser loads a row or prepares a new one. The three combos are not bound to the dataset:
 * ComboChange copies a choice into the record and SelectionnerCombo goes the other way. A
 * successful save ends in Actualiser, which reads back what the UPDATE computed, chiefly the
 * situation that decides which buttons are enabled. The guard on CompteurDataChg keeps values set
 * by code from being taken for the user's changes.
 */
#include "partners/FicheSessionControle.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace SessionControle;

namespace {

// One row by id. A null situation is read as 0 and cast to integer because EtatControles compares
// it as a number; a null observation reaches the memo as an empty text.
const char *const SqlSelect =
    "SELECT S.id, S.nocession, S.utilisateur_id, S.mag_id, S.codeprospec_id, S.noeud, S.datedeb,\r\n"
    "       S.dateusercloture, S.datefin, COALESCE(S.situation, 0)::integer AS situation, S.notecession,\r\n"
    "       COALESCE(S.observation, '') AS observation\r\n"
    "FROM sessioncontrol S\r\n"
    "WHERE S.id = :id";

// The id is drawn by the record before the save so that the new session is read back on it; the
// controller is the connected user (the table refuses a session without one).
const char *const SqlInsert =
    "INSERT INTO sessioncontrol (id, iduser_id, codeperiode_id, noeud, nocession, utilisateur_id, mag_id,\r\n"
    "                            codeprospec_id, datedeb, dateusercloture, datefin, notecession, "
    "observation)\r\n"
    "VALUES (COALESCE(:id, uuidv7()), public.get_current_user_id(), public.get_current_period_id(),\r\n"
    "        COALESCE(NULLIF(TRIM(:noeud), ''), public.get_current_noeud()), :nocession, :utilisateur_id, "
    ":mag_id,\r\n"
    "        :codeprospec_id, :datedeb, :dateusercloture, :datefin, :notecession, :observation)\r\n"
    "RETURNING id";

// The user, the store and the node are absent from the SET list, which is why EtatControles locks
// their editors once the session is saved. The CASE takes the first date rule that holds, so
// DATEFIN wins over the others: with a start and a user closing date but no DATEFIN the situation
// is 2, and filling DATEFIN makes it 3. A closing date without a start date gives 0, hence Clore
// fills the start as well. The casts give the parameters a type, which IS NOT NULL alone does not
// supply.
const char *const SqlUpdate =
    "UPDATE sessioncontrol SET nocession = :nocession, codeprospec_id = :codeprospec_id, datedeb = "
    ":datedeb,\r\n"
    "       dateusercloture = :dateusercloture, datefin = :datefin, notecession = :notecession,\r\n"
    "       observation = :observation, datemodif = CURRENT_TIMESTAMP,\r\n"
    "       situation = CASE WHEN (:datefin)::timestamp IS NOT NULL THEN 3\r\n"
    "                        WHEN (:datedeb)::timestamp IS NOT NULL AND (:dateusercloture)::timestamp IS NOT "
    "NULL THEN 2\r\n"
    "                        WHEN (:datedeb)::timestamp IS NOT NULL THEN 1 ELSE 0 END\r\n"
    "WHERE id = :id";

// Shown in two cases by SupprimerFiche: before the delete when the loaded information forbids it,
// and after it when the row turns out to be still there.
const QString Refus =
    QStringLiteral("Cette session a une activité enregistrée (documents supprimés, journal, "
                   "visites ou positions GPS) : elle ne peut pas être supprimée.");

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TFicheSessionControleInfoParams::TFicheSessionControleInfoParams(IInfoParamsFrame *aFrame)
    : TCustomInfoParams(aFrame) {}

// The cast fails quietly when the source is another kind of parameters: the common part is copied
// and Utilisateur keeps its value.
void TFicheSessionControleInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TFicheSessionControleInfoParams *>(&info))
        Utilisateur = p->Utilisateur;
}

// ---------------------------------------------------------------------------------------------
// Frame: design

TFrKvFicheSessionControle::TFrKvFicheSessionControle(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheSessionControleInfoParams>()), FSrcSession(&FSession) {
    // The initializer list has already tied FSrcSession to FSession, so Construire can bind
    // editors to it. No query is set at this point; that waits for InitComponent.
    FSession.SetName(QStringLiteral("Session"));
    Construire();
}

// Builds the editors, then connects their events. Text, dates, mark and remark go through lier and
// are bound to a field; the combos get a name and a hint but no binding, so a new combo also needs
// its handler here and its SelectionnerCombo call in Actualiser.
void TFrKvFicheSessionControle::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *groupe =
        root->AddGroup(QStringLiteral("grpSession"), QStringLiteral("Session de contrôle"));
    groupe->SetAlignHorz(ahClient);
    groupe->SetAlignVert(avClient);
    TLayoutGroup *colonnes = groupe->AddLigne(QStringLiteral("grpColonnes"));
    TLayoutGroup *gauche = colonnes->AddGroup(QStringLiteral("grpGauche"));
    gauche->SetShowCaption(false);
    gauche->SetAlignHorz(ahClient);
    TLayoutGroup *droite = colonnes->AddGroup(QStringLiteral("grpDroite"));
    droite->SetShowCaption(false);
    droite->SetAlignHorz(ahClient);

    auto item = [](TLayoutGroup *AGroupe, const char *ANom, QWidget *AControle, const char *ALegende) {
        TLayoutItem *i = AGroupe->AddItem(QLatin1String(ANom), AControle, QString::fromUtf8(ALegende));
        i->SetAlignHorz(ahClient);
        return i;
    };
    // Takes the same object twice, as an editor for the binding and as a widget for the name and
    // hint, since the two sides are reached through different base types.
    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *ANom, const char *AChamp,
                       const char *ABulle) {
        AWidget->setObjectName(QLatin1String(ANom));
        AWidget->setToolTip(QString::fromUtf8(ABulle));
        AEdit->SetDataBinding(&FSrcSession, QLatin1String(AChamp));
    };
    auto combo = [](const char *ANom, const char *ABulle) {
        auto *c = new TKvComboBox;
        c->setObjectName(QLatin1String(ANom));
        c->setToolTip(QString::fromUtf8(ABulle));
        return c;
    };
    auto date = [&](const char *ANom, const char *AChamp, const char *ABulle) {
        auto *e = new TKvDateEdit;
        lier(e, e, ANom, AChamp, ABulle);
        return e;
    };

    auto *noCession = new TKvTextEdit;
    noCession->setMaxLength(50);
    lier(noCession, noCession, "txNoCession", "NOCESSION", "");
    item(gauche, "itmNoCession", noCession, "Session");
    FUtilisateurs = combo("Utilisateurs", "Utilisateur contrôlé");
    item(gauche, "itmUtilisateurs", FUtilisateurs, "Utilisateur");
    FMagasins = combo("Magasins", "Magasin de la session");
    item(gauche, "itmMagasins", FMagasins, "Magasin");
    auto *noeud = new TKvTextEdit;
    noeud->setMaxLength(50);
    lier(noeud, noeud, "txNoeud", "NOEUD", "Noeud de travail (vide : noeud du poste)");
    // Kept in a member because EtatControles has to lock this editor after the first save, unlike
    // the other text boxes.
    FNoeud = noeud;
    item(gauche, "itmNoeud", noeud, "Noeud");
    FProspections = combo("Prospections", "Prospection suivie pendant la session");
    item(gauche, "itmProspections", FProspections, "Prospection");

    item(droite, "itmDateDebut", date("DateDebut", "DATEDEB", ""), "Début");
    item(droite, "itmDateCloture",
         date("DateCloture", "DATEUSERCLOTURE", "Date de clôture de la session par l'utilisateur"),
         "Clôture utilisateur");
    item(droite, "itmDateFinSession",
         date("DateFinSession", "DATEFIN", "Date de fermeture (validation) par le contrôleur"),
         "Fin (contrôleur)");
    FNote = new TKvSpinEdit;
    FNote->setDecimals(0);
    // Whole marks from 0 to 20, in line with the caption.
    FNote->setRange(0, 20);
    lier(FNote, FNote, "Note", "NOTECESSION", "Note de la session sur 20");
    item(droite, "itmNote", FNote, "Note /20");

    auto *observation = new TKvMemo;
    lier(observation, observation, "txObservation", "OBSERVATION", "");
    observation->setMaximumHeight(90);
    item(groupe, "itmObservation", observation, "Observation");

    TLayoutGroup *bas = groupe->AddLigne(QStringLiteral("grpEtat"));
    auto label = [&](const char *ANom, const char *ALegende, const char *ATexte) {
        auto *l = new QLabel(QString::fromUtf8(ATexte));
        l->setObjectName(QLatin1String(ANom));
        item(bas, ANom, l, ALegende);
        return l;
    };
    FlbControleur = label("lbControleur", "Contrôleur", "");
    FlbSituation = label("lbSituation", "Situation", "");
    FlbOperations = label("lbOperations", "", "0 opération(s)");
    // Auto-default is turned off because Qt lets Enter press an auto-default button in a dialog,
    // and here that could close a session while the user is still typing in a field.
    auto bouton = [&](const char *ANom, const char *ATexte, const char *ABulle) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(QString::fromUtf8(ABulle));
        b->setAutoDefault(false);
        bas->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FbtCloturer = bouton("btCloturer", "Clôturer", "Clôturer la session pour l'utilisateur");
    FbtFermer = bouton("btFermer", "Fermer la session", "Fermer (valider) la session");

    connect(FbtCloturer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btCloturerClick(); }); });
    connect(FbtFermer, &QPushButton::clicked, this, [this] { TraiterAction([this] { btFermerClick(); }); });
    // The parameters follow the user chosen by hand, so that AjoutSession proposes the next
    // session for that user. The test is repeated after ComboChange because ComboChange returns
    // silently while code is loading the combo, and the parameter must stay as it is then too.
    FUtilisateurs->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] {
            ComboChange(FUtilisateurs, "UTILISATEUR_ID");
            if (!flgDataChg())
                InfoParams()->Utilisateur = GetComboGuid(FUtilisateurs);
        });
    };
    FMagasins->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { ComboChange(FMagasins, "MAG_ID"); });
    };
    FProspections->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { ComboChange(FProspections, "CODEPROSPEC_ID"); });
    };
}

// Gives the dataset its connection and its four statements. The DELETE comes from SqlSuppression,
// and SupprimerFiche relies on it leaving the row in place when something refers to the session.
void TFrKvFicheSessionControle::InitComponent() {
    FSession.SetDatabase(GetFactDatabase());
    FSession.SetSQL(QString::fromUtf8(SqlSelect));
    FSession.SetSQLInsert(QString::fromUtf8(SqlInsert));
    FSession.SetSQLUpdate(QString::fromUtf8(SqlUpdate));
    FSession.SetSQLDelete(SqlSuppression());
}

// ---------------------------------------------------------------------------------------------
// Frame: life cycle

void TFrKvFicheSessionControle::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    {
        // Filling a combo can raise the same change event as a choice by the user. Under the guard
        // ComboChange ignores it, so the record is not put in edit mode by its own loading.
        const TDataChgGuard g(CompteurDataChg());
        RemplirUtilisateurs(FUtilisateurs, {});
        RemplirProspections(FProspections);
        TInfoStock infostock;
        infostock.remplissage_Magasin(FMagasins, -1, TGUID::Empty(), true);
        // Leaves no store selected after the list is filled; the right entry is chosen by
        // Actualiser from the record.
        FMagasins->SetItemIndex(-1);
    }
    // Comes after the lists are filled, since Actualiser selects entries in them by id.
    Actualiser(InfoParams()->Id());
}

// A closed dataset, an unknown field and a null value all answer the empty id, so callers have a
// single case to test.
TGUID TFrKvFicheSessionControle::Champ(const char *AChamp) const {
    if (!FSession.Active())
        return TGUID::Empty();
    const TField *f = FSession.FindField(QLatin1String(AChamp));
    return f && !f->IsNull() ? f->AsGuid() : TGUID::Empty();
}

// Loads the session, or prepares a new one, then brings the combos, labels and buttons in line
// with it. The whole load runs under the guard; the title and the modified flag are set once it is
// released.
void TFrKvFicheSessionControle::Actualiser(const TGUID &AId) {
    TFicheSessionControleInfoParams *p = InfoParams();
    {
        TResponseTimer t = BeginResponseTime(QStringLiteral("chargement"));
        const TDataChgGuard g(CompteurDataChg());
        // An empty argument means the id held by the parameters, not a new record. AjoutSession
        // therefore empties that id before it calls this method.
        const TGUID id = AId.IsEmpty() ? p->Id() : AId;
        FSession.Close();
        FSession.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        FSession.Open();
        // An id whose row no longer exists is treated like no id: a new session is prepared.
        if (id.IsEmpty() || FSession.IsEmpty()) {
            FSession.Append();
            QString nom;
            // The user known from the parameters is put in the record together with the store of
            // that user's account. If the account is not found the user id is still set, the label
            // is built from an empty name and the store stays null; a user without a store leaves
            // it null as well.
            if (!p->Utilisateur.IsEmpty()) {
                auto q =
                    TKvPgSql::CreateRead(QStringLiteral("SELECT COALESCE(NULLIF(TRIM(nom), ''), username) "
                                                        "AS nom, mag_id FROM utilisateurs WHERE id = :id"),
                                         true);
                q->ParamByName(QStringLiteral("id"))->SetAsGuid(p->Utilisateur);
                q->Execute();
                FSession.FieldByName(QStringLiteral("UTILISATEUR_ID"))->SetAsGuid(p->Utilisateur);
                if (!q->Eof()) {
                    nom = q->AsString(QStringLiteral("nom"));
                    if (!q->AsIsNull(QStringLiteral("mag_id")))
                        FSession.FieldByName(QStringLiteral("MAG_ID"))
                            ->SetAsGuid(q->AsUuid(QStringLiteral("mag_id")));
                }
            }
            // Read once, so that the label and the start date are built from the same instant.
            const TDateTime maintenant = DateTime::Now();
            FSession.FieldByName(QStringLiteral("NOCESSION"))
                ->SetAsString(LibelleNouvelleSession(nom, maintenant));
            FSession.FieldByName(QStringLiteral("DATEDEB"))->SetAsDateTime(maintenant);
            // Matches the start date just set, under the rule of SqlUpdate. It serves the display
            // until the row is read back, as SqlInsert does not send the situation.
            FSession.FieldByName(QStringLiteral("SITUATION"))->SetAsInteger(1);
            FSession.FieldByName(QStringLiteral("NOTECESSION"))->SetAsInteger(0);
        } else {
            // The loaded record decides the user from here on, whatever the window was opened
            // with.
            p->Utilisateur = Champ("UTILISATEUR_ID");
        }
        SelectionnerCombo(FUtilisateurs, "UTILISATEUR_ID");
        SelectionnerCombo(FMagasins, "MAG_ID");
        SelectionnerCombo(FProspections, "CODEPROSPEC_ID");

        // Starting values for a session with nothing in the database yet: no operation, free to be
        // deleted, controlled by the connected user when one is known. They are replaced below
        // when LireInfoSession finds the row.
        FNbOperations = 0;
        FSupprimable = true;
        const TInfoUserDossier *s = InfoUserDossierExistant();
        FlbControleur->setText(s ? s->Username() : QString());
        FlbSituation->setText(QStringLiteral("Nouvelle session"));
        // A record in insert state counts as having no id, so nothing is looked up for it and the
        // values above stand.
        const TGUID enregistre = FSession.State() == dsInsert ? TGUID::Empty() : Champ("id");
        if (!enregistre.IsEmpty()) {
            const TInfoSession info = LireInfoSession(enregistre);
            if (info.Trouvee) {
                FlbControleur->setText(info.Controleur);
                FlbSituation->setText(info.LibSituation);
                FNbOperations = info.NbOperations;
                FSupprimable = info.Supprimable;
            }
        }
        FlbOperations->setText(QStringLiteral("%1 opération(s)").arg(FNbOperations));
        // Must follow the loading of the record: it reads the id, the dataset state and the
        // situation.
        EtatControles();
        t.Finish();
    }
    SetTitleForm(GetTitleForm());
    // A new session counts as modified at once, because its label and start date are already worth
    // saving. An existing one starts unmodified.
    SetModifiedByUser(FSession.State() == dsInsert);
}

void TFrKvFicheSessionControle::SelectionnerCombo(TKvComboBox *ACombo, const char *AChamp) {
    SelectionnerGuid(ACombo, Champ(AChamp));
}

// Sets what can be edited or pressed from two facts, whether the row is saved and its situation.
// Called at the end of each load, so the buttons follow the stored dates and not those being
// typed.
void TFrKvFicheSessionControle::EtatControles() {
    const bool enregistre = FSession.State() != dsInsert && !Champ("id").IsEmpty();
    // FNoeud is held as a plain widget, hence the common widget type for the list and the cast
    // back to an editor to reach SetReadOnly.
    for (QWidget *w : {static_cast<QWidget *>(FUtilisateurs), static_cast<QWidget *>(FMagasins), FNoeud})
        if (auto *e = dynamic_cast<TCustomEdit *>(w))
            e->SetReadOnly(enregistre || Getreadonly());
    const TField *f = FSession.FindField(QStringLiteral("SITUATION"));
    const int situation = f && !f->IsNull() ? f->AsInteger() : 0;
    FbtCloturer->setVisible(enregistre);
    FbtFermer->setVisible(enregistre);
    // In situation 1 both buttons can be pressed; in situation 2 the user's closing is done and
    // the validation remains; in situation 3 both are disabled.
    FbtCloturer->setEnabled(situation < 2 && !Getreadonly());
    FbtFermer->setEnabled(situation < 3 && !Getreadonly());
    // The frame can be without a host window, in which case there is no validate button to hide.
    if (TFoBase *w = HostWindow())
        w->ItmValider()->SetVisible(!Getreadonly());
}

// Tests Active first, as the title can be asked for before the dataset is open; no label then
// gives the title of a new session.
QString TFrKvFicheSessionControle::GetTitleForm() {
    const TField *f = FSession.Active() ? FSession.FindField(QStringLiteral("NOCESSION")) : nullptr;
    const QString libelle = f ? f->AsString() : QString();
    return libelle.isEmpty() ? QStringLiteral("Nouvelle session de contrôle")
                             : QStringLiteral("Session de contrôle : ") + libelle;
}

// The user alone decides: a session with a label and dates but no user counts as empty, so
// SauverFiche finds nothing to write and Clore does nothing.
bool TFrKvFicheSessionControle::isEmpty() const {
    return Champ("UTILISATEUR_ID").IsEmpty();
}

// Copies the combo's choice into its field, as the combo has no binding of its own. Does nothing
// while code is changing values or before the dataset is open.
void TFrKvFicheSessionControle::ComboChange(TKvComboBox *ACombo, const char *AChamp) {
    if (flgDataChg() || !FSession.Active())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (FSession.State() != dsEdit && FSession.State() != dsInsert)
            FSession.Edit();
        const TGUID id = GetComboGuid(ACombo);
        TField *f = FSession.FieldByName(QLatin1String(AChamp));
        // No choice is stored as null; an empty id written as a value would be a reference to a
        // row that does not exist.
        if (id.IsEmpty())
            f->Clear();
        else
            f->SetAsGuid(id);
    }
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// Frame: save, close, add, delete

bool TFrKvFicheSessionControle::SauverFiche() {
    // Saves the record, then reloads it on its id. A failure is told by flgError, which is cleared
    // first so that an earlier one does not count; a false result without it can simply mean that
    // there was nothing to save.
    TFicheSessionControleInfoParams *p = InfoParams();
    p->flgError = false;
    const bool aEcrire =
        !isEmpty() && (ModifiedByUser() || FSession.State() == dsEdit || FSession.State() == dsInsert);
    // The right to write is asked for when there is something to write, so a session merely looked
    // at can be left without it.
    if (aEcrire && !PeutEcrireSessions()) {
        p->flgError = true;
        return false;
    }
    // A new session gets its id now: the record is read again on it after the save.
    TGUID nouveau;
    if (aEcrire && FSession.State() == dsInsert) {
        const TDataChgGuard g(CompteurDataChg());
        TField *id = FSession.FieldByName(QStringLiteral("id"));
        if (id->IsNull()) {
            nouveau = TGUID::New();
            id->SetAsGuid(nouveau);
        }
    }
    // The query parameter must name the new row for the read after the save; the old value is kept
    // to be put back if the save fails.
    const TGUID avant = FSession.ParamByName(QStringLiteral("id"))->AsGuid();
    if (!nouveau.IsEmpty())
        FSession.ParamByName(QStringLiteral("id"))->SetAsGuid(nouveau);
    const bool applique = TFrBaseFiche::SauverFiche();
    // After a failure the record is still on screen and may be in insert state. The id drawn above
    // is cleared and the parameter restored, so a second try passes the IsNull test again and
    // draws a fresh id.
    if (p->flgError) {
        if (!nouveau.IsEmpty()) {
            const TDataChgGuard g(CompteurDataChg());
            FSession.ParamByName(QStringLiteral("id"))->SetAsGuid(avant);
            if (FSession.State() == dsInsert)
                FSession.FieldByName(QStringLiteral("id"))->Clear();
        }
        Prompts::ShowError(QStringLiteral("La session n'a pas pu être enregistrée.\rVérifier que son libellé "
                                          "n'est pas déjà utilisé pour ce magasin."));
        return false;
    }
    if (applique) {
        // For a session that already existed no id was drawn, and the one in the record is used.
        // The parameters take it before the reload, so later calls without an id find the same
        // row.
        const TGUID id = nouveau.IsEmpty() ? Champ("id") : nouveau;
        if (!id.IsEmpty()) {
            p->SetId(id);
            Actualiser(id);
        }
    }
    return applique;
}

// Works on the record and leaves the situation to SqlUpdate. SauverFiche then reloads, which
// refreshes the label and the two buttons.
void TFrKvFicheSessionControle::Clore(bool AValider) {
    if (!FSession.Active() || isEmpty())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (FSession.State() != dsEdit && FSession.State() != dsInsert)
            FSession.Edit();
        const TDateTime maintenant = DateTime::Now();
        // The start date is included because the UPDATE gives situation 2 only when both it and
        // the user closing date are present.
        QStringList champs{QStringLiteral("DATEDEB"), QStringLiteral("DATEUSERCLOTURE")};
        if (AValider)
            champs << QStringLiteral("DATEFIN");
        // A date already present is kept. Validating at 17:00 a session begun at 08:00 and not yet
        // closed writes 17:00 in both DATEUSERCLOTURE and DATEFIN, leaves 08:00 in DATEDEB, and
        // gives situation 3.
        for (const QString &c : champs)
            if (TField *f = FSession.FieldByName(c); f->IsNull())
                f->SetAsDateTime(maintenant);
    }
    SetModifiedByUser(true);
    SauverFiche();
}

void TFrKvFicheSessionControle::btCloturerClick() {
    Clore(false);
}

void TFrKvFicheSessionControle::btFermerClick() {
    // The validation asks first, unlike the closing on the user's behalf; any answer other than
    // Yes leaves the record untouched.
    if (Prompts::Confirm(
            QStringLiteral("Fermer (valider) la session ? L'utilisateur ne pourra plus y enregistrer "
                           "d'opération.")) != TPromptResult::Yes)
        return;
    Clore(true);
}

void TFrKvFicheSessionControle::AjoutSession() {
    TFicheSessionControleInfoParams *p = InfoParams();
    // The user and the modified flag are read before the save, because a successful save reloads
    // the record and sets both again.
    const TGUID u = p->Utilisateur;
    const bool modifie = ModifiedByUser();
    // A false result stops here only if there were changes: those must not be lost to the new
    // session, whereas an unmodified record has nothing to lose.
    if (!SauverFiche() && modifie)
        return;
    if (!PeutAjouterSession(u))
        return;
    // The id is emptied first, or Actualiser would fall back on it and show the same session
    // again. The user is put back so that the new record is prefilled with it.
    p->SetId(TGUID::Empty());
    p->Utilisateur = u;
    Actualiser(TGUID::Empty());
}

// Refuses on what the last load found, then deletes and checks the result. The early tests spare a
// useless attempt; the read after the delete settles the matter if an operation was recorded
// meanwhile.
bool TFrKvFicheSessionControle::SupprimerFiche() {
    if (FNbOperations >= 1) {
        Prompts::ShowError(
            QStringLiteral("Cette session porte %1 opération(s) : elle ne peut pas être supprimée.")
                .arg(FNbOperations));
        return false;
    }
    if (!FSupprimable) {
        Prompts::ShowError(Refus);
        return false;
    }
    // A session not yet written has no row: neither the right to write nor the read after the
    // delete concerns it.
    const TGUID id = FSession.State() == dsInsert ? TGUID::Empty() : Champ("id");
    if (!id.IsEmpty() && !PeutEcrireSessions())
        return false;
    if (!TFrBaseFiche::SupprimerFiche())
        return false;
    // The delete removes nothing once something refers to the session: it is still there.
    if (!id.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT 1 FROM sessioncontrol WHERE id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
        if (!q->Eof()) {
            Prompts::ShowError(Refus);
            // The id goes back into the parameters and the record is reloaded, so the window shows
            // the session that remains along with its current count of operations.
            InfoParams()->SetId(id);
            Actualiser(id);
            return false;
        }
    }
    // Reached when the record is really gone; a frame without a window has nothing to close.
    if (HostWindow())
        CloseForm();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheSessionControle::TFoKvFicheSessionControle(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Session de contrôle"));
    resize(780, 400);
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    // Builds a button of the bottom row, with one minimum width so that the row stays even.
    auto bouton = [&](const char *ANom, const char *ATexte, const char *ABulle) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(QString::fromUtf8(ABulle));
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FbKvdd = bouton("bKvdd", "Nouvelle session", "Nouvelle session pour le même utilisateur");
    FbdDel = bouton("bdDel", "Supprimer", "Supprimer la session (seulement sans opération)");
    // The base window's own validate button joins the two others in the bottom row, and is then
    // kept from reacting to Enter as the default button.
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
    connect(FbKvdd, &QPushButton::clicked, this, [this] { TraiterAction([this] { bKvddClick(); }); });
    connect(FbdDel, &QPushButton::clicked, this, [this] { TraiterAction([this] { bdDelClick(); }); });
}

TFrBaseFicheClass TFoKvFicheSessionControle::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheSessionControle>();
}

void TFoKvFicheSessionControle::bKvddClick() {
    FicheFrame()->AjoutSession();
}

// The result is not used: the frame shows its own refusals and closes the window itself on
// success.
void TFoKvFicheSessionControle::bdDelClick() {
    FicheFrame()->SupprimerFiche();
}

namespace {
// Registered during static initialization, without an explicit call. The parameters type named
// here must stay the one given to the frame's constructor, because InfoParams() casts to it
// without a check.
const TInscription gInscription([] {
    InscrireFenetre("{D4DE1B1F-EAC4-47C4-A284-21451BF9E808}", FormeClasseOf<TFoKvFicheSessionControle>(),
                    InfoParamsClassOf<TFicheSessionControleInfoParams>(), false);
});
} // namespace
