/*
 * Lets the user close the current exercise, either within the open database or into a new one that
 * is created, copied and then purged. CreateFrame fills in proposals, btExecureClick picks the
 * path by the radio button, and each path launches a database task whose callback ends in
 * EtatFinal while the frame exists. FNouvelleBaseEnCours marks the second path under way and keeps
 * the window open. The edit handlers tell the user's typing from the frame's own writes by the
 * data-change counter, so code that writes proposals must hold a TDataChgGuard.
 */
#include "settings/ClotureDossier.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "kit/KvUserAccessHelpers.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/tasks/ProgresTaches.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {

// A function-local static exists from its first use, whatever the order in which source files are
// initialised. While the function in it is empty, CreateFrame uses the system date.
std::function<QDate()> &AujourdhuiCloture() {
    static std::function<QDate()> f;
    return f;
}

std::function<void(const QString &)> &RedemarrageCloture() {
    static std::function<void(const QString &)> f;
    return f;
}

const QString kTitreTacheCloture = QStringLiteral("CLOTURE DE L'EXERCICE");

// Serves as the text of the information box in TacheRefusee and as the message of the exception
// thrown when a task turns up during the copy.
const QString kTacheEnCoursCloture =
    QStringLiteral("Une mise à jour de la base est en cours : la clôture pourra être lancée quand elle sera "
                   "terminée.");

} // namespace

// Acts on the whole program and not on one frame. The function is read in CreateFrame, so set it
// before the window opens; an empty one brings back the system date.
void TFrKVClotureDossier::SetAujourdhui(std::function<QDate()> AAujourdhui) {
    AujourdhuiCloture() = std::move(AAujourdhui);
}

// The function receives the path of the program file and takes the place of starting a new
// process.
void TFrKVClotureDossier::SetRedemarrage(std::function<void(const QString &)> ARedemarrage) {
    RedemarrageCloture() = std::move(ARedemarrage);
}

TFrKVClotureDossier::TFrKVClotureDossier(QWidget *aOwner) : TFrBaseFiche(aOwner) {
    setObjectName(QStringLiteral("FrKVClotureDossier"));
    Construire();
}

TFrKVClotureDossier::~TFrKVClotureDossier() = default;

void TFrKVClotureDossier::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    TLayoutGroup *modes = root->AddGroup(QStringLiteral("grpModes"));
    modes->SetShowCaption(false);
    FrgCreationSoft = new QRadioButton(QStringLiteral("Clôture dans le même dossier"));
    FrgCreationSoft->setObjectName(QStringLiteral("rgCreationSoft"));
    FrgCreationSoft->setToolTip(QStringLiteral("Nouvel exercice dans cette base de données"));
    FrgcreationHard = new QRadioButton(QStringLiteral("Clôture vers une nouvelle base de données"));
    FrgcreationHard->setObjectName(QStringLiteral("rgcreationHard"));
    FrgcreationHard->setToolTip(QStringLiteral("Nouvelle base de données : le dossier actuel ne change pas"));
    // The group makes the two buttons exclude each other whatever parents the layout gives them,
    // which is why the rest of the code can test FrgcreationHard alone.
    auto *groupe = new QButtonGroup(this);
    groupe->addButton(FrgCreationSoft);
    groupe->addButton(FrgcreationHard);
    FrgCreationSoft->setChecked(true);
    // clicked comes from the user and not from setChecked, so the default set above does not run
    // the handler. CreateFrame therefore hides the two extra fields itself.
    for (QRadioButton *b : {FrgCreationSoft, FrgcreationHard})
        QObject::connect(b, &QRadioButton::clicked, this,
                         [this] { TraiterAction([this] { rgcreationHardClick(); }); });
    modes->AddItem(QStringLiteral("itmrgCreationSoft"), FrgCreationSoft)->SetShowCaption(false);
    modes->AddItem(QStringLiteral("itmrgcreationHard"), FrgcreationHard)->SetShowCaption(false);

    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpExercice"));
    fiche->SetShowCaption(false);
    FlbExercice = new QLabel;
    FlbExercice->setObjectName(QStringLiteral("lbExercice"));
    fiche->AddItem(QStringLiteral("itmlbExercice"), FlbExercice, QStringLiteral("Exercice à clôturer"));
    FDtDateDebutExercice = new TKvDateEdit;
    FDtDateDebutExercice->setObjectName(QStringLiteral("DtDateDebutExercice"));
    FDtDateDebutExercice->setToolTip(QStringLiteral("Date de début du nouvel exercice"));
    FDtDateDebutExercice->OnEditValueChanged = [this](QObject *) {
        DtDateDebutExercicePropertiesEditValueChanged();
    };
    fiche->AddItem(QStringLiteral("itmDtDateDebutExercice"), FDtDateDebutExercice,
                   QStringLiteral("Début du nouvel exercice"));
    // Stores the new field in the member passed by reference and returns its layout item, so that
    // the caller can hide field and caption together. The inner lambda copies AChange because it
    // outlives this call.
    auto texte = [&](TKvTextEdit *&AEdit, const char *ANom, const char *ACaption, const char *AHint,
                     std::function<void()> AChange) {
        AEdit = new TKvTextEdit;
        AEdit->setObjectName(QLatin1String(ANom));
        AEdit->setToolTip(QString::fromUtf8(AHint));
        AEdit->OnEditValueChanged = [AChange](QObject *) { AChange(); };
        return fiche->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AEdit,
                              QString::fromUtf8(ACaption));
    };
    texte(FteNouvellePeriode, "teNouvellePeriode", "Nom du nouvel exercice", "Nom du nouvel exercice",
          [this] { teNouvellePeriodePropertiesEditValueChanged(); });
    // This field and the database name share one handler, so editing either stops the proposals
    // for both.
    FitmDossier = texte(FteDossier, "teDossier", "Nom du nouveau dossier", "Nom du nouveau dossier",
                        [this] { teDossierPropertiesEditValueChanged(); });
    FitmDossier->setObjectName(QStringLiteral("itmDossier"));
    FitmBase = texte(FteBase, "teBase", "Base de données", "Nom de la nouvelle base de données",
                     [this] { teDossierPropertiesEditValueChanged(); });
    FitmBase->setObjectName(QStringLiteral("itmBase"));

    Flogs = new TKvMemo;
    Flogs->setObjectName(QStringLiteral("logs"));
    Flogs->SetReadOnly(true);
    Flogs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TLayoutItem *itmLogs = root->AddItem(QStringLiteral("itmlogs"), Flogs);
    itmLogs->SetShowCaption(false);
    itmLogs->SetAlignHorz(ahClient);
    itmLogs->SetAlignVert(avClient);

    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    // Makes a button whose click runs a method of this frame through TraiterAction, as the radio
    // buttons do. AHandler is copied into the connection, which outlives this call.
    auto bouton = [&](QPushButton *&AButton, const char *ANom, const char *ACaption, const char *AHint,
                      void (TFrKVClotureDossier::*AHandler)()) {
        AButton = new QPushButton(QString::fromUtf8(ACaption));
        AButton->setObjectName(QLatin1String(ANom));
        AButton->setToolTip(QString::fromUtf8(AHint));
        QObject::connect(AButton, &QPushButton::clicked, this,
                         [this, AHandler] { TraiterAction([this, AHandler] { (this->*AHandler)(); }); });
        TLayoutItem *it = boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AButton);
        it->SetShowCaption(false);
        return it;
    };
    bouton(FbtExecure, "btExecure", "Exécuter", "Clôturer l'exercice en cours",
           &TFrKVClotureDossier::btExecureClick);
    Fitmbtredemarre = bouton(Fbtredemmarrer, "btredemmarrer", "Redémarrer", "Redémarrer l'application",
                             &TFrKVClotureDossier::btredemmarrerClick);
    Fitmbtredemarre->setObjectName(QStringLiteral("itmbtredemarre"));
    bouton(FbtQuitter, "btQuitter", "Quitter", "Quitter", &TFrKVClotureDossier::btQuitterClick);
}

// ---------------------------------------------------------------------------------------------
// Proposals

QDate TFrKVClotureDossier::DebutPropose(const QDate &AAujourdhui) {
    // Until May the exercise being closed is last year's: the new one starts this January.
    return QDate(AAujourdhui.month() <= 5 ? AAujourdhui.year() : AAujourdhui.year() + 1, 1, 1);
}

// An exercise that starts on 1 January is named by its year alone: 1 January 2025 gives "2025",
// while 1 July 2025 gives "2025-07-01".
QString TFrKVClotureDossier::NomExercicePropose(const QDate &ADebut) {
    if (ADebut.month() == 1 && ADebut.day() == 1)
        return QStringLiteral("%1").arg(ADebut.year(), 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3")
        .arg(ADebut.year(), 4, 10, QLatin1Char('0'))
        .arg(ADebut.month(), 2, 10, QLatin1Char('0'))
        .arg(ADebut.day(), 2, 10, QLatin1Char('0'));
}

// Replaces the digits at the end of the name, however many, by the four-digit year. With 2025,
// SOCIETE2024 becomes SOCIETE2025 and BASE becomes BASE2025; an empty name, or one made of digits,
// becomes the year alone.
QString TFrKVClotureDossier::NomAvecAnnee(const QString &ANom, int AAnnee) {
    QString nom = ANom;
    while (!nom.isEmpty() && nom.back() >= QLatin1Char('0') && nom.back() <= QLatin1Char('9'))
        nom.chop(1);
    return nom + QStringLiteral("%1").arg(AAnnee, 4, 10, QLatin1Char('0'));
}

// The values follow the order of :nom and :datedeb in the two closing statements. The date goes as
// text in a fixed form, independent of the display format: 1 January 2025 at midnight becomes
// "2025-01-01 00:00:00".
TArrayVariant TFrKVClotureDossier::ValeursCloture(const QString &ANom, const QDateTime &ADebut) {
    return {ANom, ADebut.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

// A date of 0 or less counts as no date and gives an invalid QDateTime. The proposals test for
// that; the closing methods do not, because btExecureClick has already refused such a date.
QDateTime TFrKVClotureDossier::Debut() const {
    const TDateTime d = FDtDateDebutExercice->Date();
    return d > 0 ? DateTime::ToQDateTime(d) : QDateTime();
}

// Stops once the user has named the exercise. Without a valid date the name is emptied, so none
// stays behind from an earlier date. Call it under a TDataChgGuard, or its own write could be
// taken for typing and end the proposals.
void TFrKVClotureDossier::ProposerNomPeriode() {
    if (FNomPeriodeChanged)
        return;
    const QDateTime debut = Debut();
    FteNouvellePeriode->SetEditValue(debut.isValid() ? NomExercicePropose(debut.date()) : QString());
}

// Unlike the exercise name, these two stay as they are when there is no date. Without a session
// the proposals are the year alone.
void TFrKVClotureDossier::ProposerNomsDossier() {
    if (FNomDossierChanged)
        return;
    const QDateTime debut = Debut();
    if (!debut.isValid())
        return;
    TInfoUserDossier *s = InfoUserDossier();
    const QString dossier = s ? s->NomDossier() : QString();
    const QString base = s ? TInfoUserDossier::GetPathDatabase(s->DossierDbPath()).FDatabaseName : QString();
    FteDossier->SetEditValue(NomAvecAnnee(dossier, debut.date().year()));
    FteBase->SetEditValue(NomAvecAnnee(base, debut.date().year()));
}

void TFrKVClotureDossier::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Covers all the writes below, so that the change handlers do not take the proposals for typed
    // names.
    const TDataChgGuard g(CompteurDataChg());
    // Takes the active exercise that is not closed, the one with the latest start if there are
    // several. "is not true" also accepts a NULL in CLOTURE, which a comparison with false would
    // leave out.
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("select P.NOM from PERIODECLOTURES P where P.ACTIF is true and "
                                            "P.CLOTURE is not true order by P.DATEDEB desc limit 1"),
                             true);
    q->Execute();
    FExerciceOuvert = !q->Eof();
    FLibelleExercice = FExerciceOuvert ? q->AsString(0) : QString();
    FlbExercice->setText(FExerciceOuvert ? FLibelleExercice : QStringLiteral("Aucun exercice ouvert"));
    const QDate aujourdhui = AujourdhuiCloture() ? AujourdhuiCloture()() : QDate::currentDate();
    // Must come before the two proposals, which read the date back through Debut. On 10 March 2025
    // it is 1 January 2025; on 10 June 2025 it is 1 January 2026.
    FDtDateDebutExercice->SetDate(DateTime::FromQDate(DebutPropose(aujourdhui)));
    ProposerNomPeriode();
    ProposerNomsDossier();
    FitmDossier->SetVisible(false);
    FitmBase->SetVisible(false);
    Fitmbtredemarre->SetVisible(false);
    // Without an open exercise there is nothing to close, though the other fields are still filled
    // in.
    FbtExecure->setEnabled(FExerciceOuvert);
    SetModifiedByUser(false);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrKVClotureDossier::rgcreationHardClick() {
    const bool nouvelle = FrgcreationHard->isChecked();
    FitmDossier->SetVisible(nouvelle);
    FitmBase->SetVisible(nouvelle);
}

void TFrKVClotureDossier::DtDateDebutExercicePropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // Keeps the proposals from setting FNomPeriodeChanged and FNomDossierChanged through the
    // change handlers; otherwise the next date might no longer update the names.
    const TDataChgGuard g(CompteurDataChg());
    ProposerNomPeriode();
    ProposerNomsDossier();
}

void TFrKVClotureDossier::teNouvellePeriodePropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // Clearing the name lets the proposal come back with the next date.
    FNomPeriodeChanged = !FteNouvellePeriode->text().isEmpty();
}

// Has no way back, unlike the exercise name: once either field is edited, even to empty it, later
// dates leave both alone.
void TFrKVClotureDossier::teDossierPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    FNomDossierChanged = true;
}

// Checks what both paths need; the names of the new database are left to ClotureNouvelleBase.
// Written as a negation, the date test also refuses a value that is not a number.
void TFrKVClotureDossier::btExecureClick() {
    const QString nom = FteNouvellePeriode->text().trimmed();
    if (nom.isEmpty() || !(FDtDateDebutExercice->Date() > 0)) {
        Prompts::ShowWarning(QStringLiteral("Indiquez le nom et la date de début du nouvel exercice."));
        return;
    }
    if (FrgcreationHard->isChecked())
        ClotureNouvelleBase(nom);
    else
        ClotureMemeDossier(nom);
}

void TFrKVClotureDossier::btQuitterClick() {
    CloseForm();
}

// After CloseForm the code uses locals and shared functions and no member of the frame, which may
// already be on its way out. Keep it so when adding steps.
void TFrKVClotureDossier::btredemmarrerClick() {
    const QString programme = QCoreApplication::applicationFilePath();
    CloseForm();
    // The new instance starts only once this one lets its dossier go: a main window that stays
    // open (the user kept a document) keeps the program as it is.
    auto *principale = dynamic_cast<QWidget *>(RegistreActions().FenetrePrincipale());
    if (principale && !principale->close())
        return;
    if (RedemarrageCloture())
        RedemarrageCloture()(programme);
    else
        QProcess::startDetached(programme, {});
}

// The closing in the same dossier does not hold the window, because its callback checks that the
// frame still exists. The copy into a new database works on the frame directly, so the window has
// to wait for it.
void TFrKVClotureDossier::BoutonCancel(TCloseAction &Action) {
    // Nothing here is a record to save; a closing into a new database goes to its end first.
    Action = FNouvelleBaseEnCours ? caNone : caFree;
    SetModifiedByUser(false);
}

// ---------------------------------------------------------------------------------------------
// Closing

void TFrKVClotureDossier::Log(const QString &ALigne) {
    Flogs->appendPlainText(ALigne);
}

QStringList TFrKVClotureDossier::LignesLog() const {
    return Flogs->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// True means that the closing must not start and that the user has been told. Each path looks at
// its own kind of task, and asks again after its question.
bool TFrKVClotureDossier::TacheRefusee(bool ANouvelleBase) {
    const bool enCours =
        ANouvelleBase ? TacheEnCours<TKvThreadDbMiseAjour>() : TacheEnCours<TKvThreadMiseAjour>();
    if (enCours)
        Prompts::ShowInformation(kTacheEnCoursCloture);
    return enCours;
}

// After a success the execute button stays off, so the same exercise cannot be closed twice from
// this window; after a failure it comes back for a new try.
void TFrKVClotureDossier::EtatFinal(bool ASucces) {
    // Must be read before the flags are cleared. A restart is offered after closing in the open
    // database, not after making another one.
    const bool memeDossier = !FNouvelleBaseEnCours;
    FEnCours = false;
    FNouvelleBaseEnCours = false;
    FbtExecure->setEnabled(!ASucces);
    FbtQuitter->setEnabled(true);
    Fitmbtredemarre->SetVisible(ASucces && memeDossier);
}

void TFrKVClotureDossier::ClotureMemeDossier(const QString &ANom) {
    if (TacheRefusee(false))
        return;
    // Read once, so that the date the user confirms is the date sent to the database.
    const QDateTime debut = Debut();
    const QString question =
        QStringLiteral("Clôture de l'exercice ") + FLibelleExercice + QStringLiteral("\r\n\r\n") +
        QStringLiteral("Les documents datés à partir du ") +
        PgText::DateTimeToStr(DateTime::FromQDateTime(debut)) +
        QStringLiteral(" passeront dans l'exercice ") + ANom +
        QStringLiteral(", qui recevra les stocks et les soldes reportés.") + QStringLiteral("\r\n") +
        QStringLiteral(
            "Cette opération ne peut pas être annulée : faites une sauvegarde avant de continuer.") +
        QStringLiteral("\r\n\r\n") + QStringLiteral("Confirmer s.v.p ...");
    if (Prompts::Ask(TPromptKind::Confirmation, question, pbYesNo) != TPromptResult::Yes)
        return;
    // The question let other work run: a task may have started meanwhile.
    if (TacheRefusee(false))
        return;
    FbtExecure->setEnabled(false);
    FEnCours = true;
    Log(QStringLiteral(
        "Clôture en cours : les documents ne peuvent pas être modifiés pendant le traitement ..."));
    // The window may be closed while the task runs. QPointer turns null when the frame is
    // destroyed, and the result is then dropped.
    QPointer<TFrKVClotureDossier> self(this);
    LancerMiseAjourSql(kTitreTacheCloture,
                       QStringLiteral("Déplacement des documents, reports et recalcul des mouvements"),
                       QStringLiteral("SELECT cloture_exercice(:nom, :datedeb)"), ValeursCloture(ANom, debut),
                       [self](bool ASucces) {
                           if (self)
                               self->FinMemeDossier(ASucces);
                       });
}

void TFrKVClotureDossier::FinMemeDossier(bool ASucces) {
    Log(ASucces ? QStringLiteral("Terminé : redémarrez l'application pour travailler sur le nouvel exercice.")
                : QStringLiteral("Echec : le dossier est resté dans son état d'origine."));
    EtatFinal(ASucces);
}

// Removes the half-made database. If the drop fails too, the error is journaled and the log asks
// the user to delete the database; the exception stops here because the callers still have to run
// EtatFinal.
void TFrKVClotureDossier::EchecNouvelleBase(const QString &ABase, const QString &AChemin) {
    TInfoUserDossier &s = *InfoUserDossier();
    try {
        TInfoUserDossierUIHelper(s).DropDatabase(AChemin);
        Log(QStringLiteral("Echec : le dossier actuel n'a pas changé. La base ") + ABase +
            QStringLiteral(" a été supprimée."));
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKVClotureDossier : suppression de la base ") + ABase);
        Log(QStringLiteral("Echec : le dossier actuel n'a pas changé. La base ") + ABase +
            QStringLiteral(" est incomplète : supprimez-la avant de recommencer."));
    }
}

// Needs an open session, which it dereferences at once. The new database is created, filled and
// given its users before the closing runs inside it; the open one serves as the source of the
// copy.
void TFrKVClotureDossier::ClotureNouvelleBase(const QString &ANom) {
    TInfoUserDossier &s = *InfoUserDossier();
    const QString dossier = FteDossier->text().trimmed();
    const QString base = FteBase->text().trimmed();
    // A refusal reaches the user through the application's handler; nothing has changed.
    VerifierNouveauDossier(s, dossier, base);
    if (TacheRefusee(true))
        return;
    const QDateTime debut = Debut();
    const QString question =
        QStringLiteral("Clôture de l'exercice ") + FLibelleExercice +
        QStringLiteral(" vers le nouveau dossier ") + dossier + QStringLiteral("\r\n\r\n") +
        QStringLiteral("Le dossier actuel ne sera pas modifié. La nouvelle base ne gardera que les documents "
                       "datés à partir du ") +
        PgText::DateToStr(DateTime::FromQDateTime(debut)) +
        QStringLiteral(" et les stocks et soldes reportés.") + QStringLiteral("\r\n\r\n") +
        QStringLiteral("Evitez toute saisie pendant le traitement : elle ne serait pas reprise.") +
        QStringLiteral("\r\n") + QStringLiteral("Confirmer s.v.p ...");
    if (Prompts::Ask(TPromptKind::Confirmation, question, pbYesNo) != TPromptResult::Yes)
        return;
    if (TacheRefusee(true))
        return;

    const QString chemin = CheminBaseServeur(ServeurNouveauDossier(s), base);
    const QString source = TInfoUserDossier::GetPathDatabase(s.DossierDbPath()).FDatabaseName;
    const QString observation = QStringLiteral("CLOTURE DE L'EXERCICE ") + s.NomDossier();
    // Set before the work starts because the copy lets other work run. The disabled button
    // prevents a second start, and FNouvelleBaseEnCours makes BoutonCancel refuse to close, so the
    // frame is still there when the copy returns.
    FbtExecure->setEnabled(false);
    FbtQuitter->setEnabled(false);
    FEnCours = true;
    FNouvelleBaseEnCours = true;
    // One catch serves all these steps, which is why a false from CreateDossierDatabase and a
    // running task are turned into exceptions.
    try {
        Log(QStringLiteral("Création de la base ") + base + QStringLiteral(" ..."));
        if (!TInfoUserDossierUIHelper(s).CreateDossierDatabase(chemin))
            throw Exception(QStringLiteral("Echec de la création de la base ") + base);
        Log(QStringLiteral("Copie du dossier ..."));
        CopierDossier(s, source, chemin);
        Log(QStringLiteral("Droits des utilisateurs ..."));
        ProvisionnerUtilisateurs(s, chemin);
        // The copy let other work run: a task on another database would refuse this one.
        if (TacheEnCours<TKvThreadDbMiseAjour>())
            throw Exception(kTacheEnCoursCloture);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKVClotureDossier.ClotureNouvelleBase"));
        Log(QStringLiteral("Echec : ") + MessageException(e));
        // Comes before EtatFinal, which clears the flag that keeps the window open during the
        // drop.
        EchecNouvelleBase(base, chemin);
        EtatFinal(false);
        return;
    }
    Log(QStringLiteral("Clôture et purge dans la nouvelle base ..."));
    QPointer<TFrKVClotureDossier> self(this);
    // The callback may run after this method has returned, so it copies the names and the date it
    // needs.
    LancerDbMiseAjour(
        kTitreTacheCloture, QStringLiteral("Reports, purge des anciens exercices et recalcul des mouvements"),
        chemin, QStringLiteral("SELECT cloture_nouvelle_base(:nom, :datedeb)"), ValeursCloture(ANom, debut),
        [self, dossier, base, chemin, observation, debut](bool ASucces) {
            // The new database is registered, or dropped, even when the window has gone.
            TInfoUserDossier &session = *InfoUserDossier();
            // Stays empty unless the registration fails. The dossier is registered after the
            // closing has succeeded, and a failed registration counts as a failed closing: the new
            // database is dropped in both cases.
            QString echec;
            if (ASucces) {
                try {
                    EnregistrerNouveauDossier(session, dossier, base, observation, debut.date());
                } catch (const std::exception &e) {
                    ErrorSink::Journaliser(e,
                                           QStringLiteral("TFrKVClotureDossier : enregistrement du dossier"));
                    echec = MessageException(e);
                    Prompts::ShowError(echec);
                }
            }
            const bool succes = ASucces && echec.isEmpty();
            if (succes) {
                if (self)
                    self->Log(QStringLiteral("Terminé : le dossier ") + dossier +
                              QStringLiteral(" est disponible à la connexion."));
            } else if (self) {
                if (!echec.isEmpty())
                    self->Log(QStringLiteral("Echec : ") + echec);
                self->EchecNouvelleBase(base, chemin);
            } else {
                // With the window gone there is no log to write in, so the drop is made here and
                // not through EchecNouvelleBase.
                JournaliserEchec(QStringLiteral("suppression de la base ") + base,
                                 [&] { TInfoUserDossierUIHelper(session).DropDatabase(chemin); });
            }
            if (self)
                self->EtatFinal(succes);
        });
}

// ---------------------------------------------------------------------------------------------

TFoKvClotureDossier::TFoKvClotureDossier(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvClotureDossier"));
    setWindowTitle(QStringLiteral("Clôture de l'exercice"));
    resize(640, 480);
}

// The parameters play no part: the window holds the closing frame whatever they are.
TFrBaseFicheClass TFoKvClotureDossier::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKVClotureDossier>();
}

namespace {
// This constant is built during static initialisation and hands over the registration of the
// window, so no function here has to be called for it.
const TInscription gInscriptionClotureDossier([] {
    InscrireFenetre("{913AFFA6-386C-4284-9B75-CDE75E446B5C}", FormeClasseOf<TFoKvClotureDossier>(),
                    InfoParamsClassOf<TCustomInfoParams>(), true);
});
} // namespace
