/*
 * Backs up the open dossier's database and restores a dump into a new dossier, from the two forms
 * down to the server commands. In both frames Valider checks the fields, raises the in-progress
 * flag, hands the database work to the helper and reports the outcome; flgError stays true unless
 * everything succeeded. A restore keeps one connection to the server's "postgres" database
 * throughout, because the lock that protects its provisional database lives in that session. Its
 * cleanup is done by scope objects, destroyed in reverse order of declaration, so the order of the
 * declarations is part of the logic.
 */
#include "admin/SauveBackup.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/KvUserAccessHelpers.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace {

// One backup or restore at a time: the flag and the hourglass for the work's duration, both
// cleared on every way out.
class TSauveTravail {
public:
    // Sets the flag without looking at it, so the caller must have tested it first. Qt stacks
    // override cursors: a second object on the same flag would push two cursors, while Terminer
    // would pop only one.
    explicit TSauveTravail(bool &AEnCours) : FEnCours(AEnCours) {
        FEnCours = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TSauveTravail() { Terminer(); }
    void Terminer() {
        // The flag doubles as the "already ended" mark. BoutonOk calls Terminer before it shows a
        // message, so the hourglass is gone from the dialog, and the destructor's later call then
        // stops here instead of popping a cursor that belongs to someone else.
        if (!FEnCours)
            return;
        QApplication::restoreOverrideCursor();
        FEnCours = false;
    }
    // A copy would share the same flag, and its destruction would end the work while the first
    // object still runs.
    TSauveTravail(const TSauveTravail &) = delete;
    TSauveTravail &operator=(const TSauveTravail &) = delete;

private:
    // The frame's own FEnCours, held by reference, so the frame has to outlive the work.
    bool &FEnCours;
};

// Field name shared by both parameter classes; SetChamp compares it without regard to case, so
// "PATH" and "path" both reach Path.
const QString kSauveChamp = QStringLiteral("Path");

} // namespace

// ---------------------------------------------------------------------------------------------
// Backup

void TSauveBackupInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another class carry no Path: the base fields are still copied and the present
    // Path is kept.
    if (const auto *p = dynamic_cast<const TSauveBackupInfoParams *>(&info))
        Path = p->Path;
}

void TSauveBackupInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    if (ANom.compare(kSauveChamp, Qt::CaseInsensitive) == 0)
        Path = AValeur.toString();
    else
        TCustomInfoParams::SetChamp(ANom, AValeur);
}

TfrkvSauveBackup::TfrkvSauveBackup(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TSauveBackupInfoParams>()),
      FHelper(std::make_unique<TInfoUserDossierUIHelper>(*InfoUserDossier())) {
    setObjectName(QStringLiteral("frkvSauveBackup"));
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    auto *titre = new QLabel(QStringLiteral("Répertoire de sauvegarde"));
    root->AddItem(QStringLiteral("itmTitre"), titre)->SetShowCaption(false);
    Fsauvapath = new TKvButtonEdit;
    Fsauvapath->setObjectName(QStringLiteral("sauvapath"));
    Fsauvapath->setToolTip(QStringLiteral("Répertoire de sauvegarde de la base de données"));
    Fsauvapath->SetTextHint(QStringLiteral("Répertoire de sauvegarde"));
    Fsauvapath->AddButton(QStringLiteral("..."));
    Fsauvapath->setMinimumWidth(380);
    TLayoutItem *itm = root->AddItem(QStringLiteral("itmsauvapath"), Fsauvapath);
    itm->SetShowCaption(false);
    itm->SetAlignHorz(ahClient);
    Fsauvapath->OnButtonClick = [this](QObject *, int) {
        TraiterAction([this] {
            // The editor's text is the starting value and the variable also receives the choice;
            // the editor is left as it was when ChoisirRepertoire returns false.
            QString chemin = Fsauvapath->text();
            if (InfoUserDossier()->ChoisirRepertoire(this, chemin))
                Fsauvapath->setText(chemin);
        });
    };
}

// Defined here and not in the header, where the helper is only forward-declared: unique_ptr needs
// the complete type to delete it.
TfrkvSauveBackup::~TfrkvSauveBackup() = default;

void TfrkvSauveBackup::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    AvecDataChg([this] { Fsauvapath->setText(InfoParams()->Path); });
}

void TfrkvSauveBackup::BoutonOk() {
    // Set to true before anything else, so that each early return below counts as a failure. Only
    // the last line of the success path clears it.
    InfoParams()->flgError = true;
    if (FEnCours)
        return;
    const QString dossier = Fsauvapath->text().trimmed();
    if (dossier.isEmpty()) {
        Prompts::ShowWarning(QStringLiteral("Indiquez le répertoire de sauvegarde."));
        return;
    }
    // Created after the checks, so a refused input never touches the cursor. It also clears the
    // flag if something not derived from std::exception gets past the catch below.
    TSauveTravail travail(FEnCours);
    QString fichier;
    try {
        fichier = FHelper->BackupDatabase(InfoUserDossier()->DossierDbPath(), dossier);
    } catch (const std::exception &e) {
        travail.Terminer();
        ErrorSink::Journaliser(e, QStringLiteral("TfrkvSauveBackup.BoutonOk"));
        Prompts::ShowError(QStringLiteral("La sauvegarde a échoué :\n") + MessageException(e));
        return;
    }
    travail.Terminer();
    // Only a folder whose backup succeeded is kept in the parameters, in its trimmed form.
    InfoParams()->Path = dossier;
    Prompts::ShowInformation(QStringLiteral("Sauvegarde terminée :\n") +
                             QFileInfo(fichier).absoluteFilePath());
    InfoParams()->flgError = false;
}

void TfrkvSauveBackup::BoutonCancel(TCloseAction &Action) {
    Action = caFree;
    SetModifiedByUser(false);
}

TFoKvSauveBackup::TFoKvSauveBackup(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvSauveBackup"));
    setWindowTitle(QStringLiteral("Sauvegarde"));
    resize(480, 120);
    SetFormStyle(fsNormal);
    SetSizeable(false);
    ItmValider()->SetVisible(true);
}

TFrBaseFicheClass TFoKvSauveBackup::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrkvSauveBackup>();
}

// ---------------------------------------------------------------------------------------------
// Restore

void TRestaurerDossierInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // As for the backup parameters, a source of another class leaves Path unchanged.
    if (const auto *p = dynamic_cast<const TRestaurerDossierInfoParams *>(&info))
        Path = p->Path;
}

void TRestaurerDossierInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    if (ANom.compare(kSauveChamp, Qt::CaseInsensitive) == 0)
        Path = AValeur.toString();
    else
        TCustomInfoParams::SetChamp(ANom, AValeur);
}

TFrKvRestaurerDossier::TFrKvRestaurerDossier(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TRestaurerDossierInfoParams>()),
      FHelper(std::make_unique<TInfoUserDossierUIHelper>(*InfoUserDossier())) {
    setObjectName(QStringLiteral("FrKvRestaurerDossier"));
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    FedSauvegarde = new TKvButtonEdit;
    FedSauvegarde->setObjectName(QStringLiteral("edSauvegarde"));
    FedSauvegarde->setToolTip(QStringLiteral("Fichier de sauvegarde (.bak)"));
    FedSauvegarde->AddButton(QStringLiteral("..."));
    FedSauvegarde->setMinimumWidth(380);
    root->AddItem(QStringLiteral("itmSauvegarde"), FedSauvegarde, QStringLiteral("Sauvegarde"))
        ->SetAlignHorz(ahClient);
    FteDossier = new TKvTextEdit;
    FteDossier->setObjectName(QStringLiteral("teDossier"));
    FteDossier->setToolTip(QStringLiteral("Nom du nouveau dossier"));
    root->AddItem(QStringLiteral("itmDossier"), FteDossier, QStringLiteral("Nouveau dossier"))
        ->SetAlignHorz(ahClient);
    FteBase = new TKvTextEdit;
    FteBase->setObjectName(QStringLiteral("teBase"));
    FteBase->setToolTip(QStringLiteral("Nom de la nouvelle base de données"));
    root->AddItem(QStringLiteral("itmBase"), FteBase, QStringLiteral("Nouvelle base"))
        ->SetAlignHorz(ahClient);
    FedSauvegarde->OnButtonClick = [this](QObject *, int) { TraiterAction([this] { ChoisirSauvegarde(); }); };
}

TFrKvRestaurerDossier::~TFrKvRestaurerDossier() = default;

void TFrKvRestaurerDossier::ChoisirSauvegarde() {
    QString fichier = InfoParams()->Path;
    if (Prompts::ChoisirFichierOuvrir(QStringLiteral("Sauvegarde"),
                                      QStringLiteral("Sauvegardes (*.bak);;Tous les fichiers (*)"), fichier))
        SauvegardeChoisie(fichier);
}

void TFrKvRestaurerDossier::SauvegardeChoisie(const QString &AFichier) {
    FedSauvegarde->setText(AFichier);
    // completeBaseName drops only the last suffix: "ventes.sud.bak" proposes "ventes.sud".
    const QString nom = QFileInfo(AFichier).completeBaseName();
    // Each name is tested by itself, so a name already typed survives the choice of another file.
    // A name proposed by a first file survives too, as it is no longer empty.
    if (FteDossier->text().trimmed().isEmpty())
        FteDossier->setText(nom);
    if (FteBase->text().trimmed().isEmpty())
        FteBase->setText(nom);
}

// "ventes" becomes "ventes_r" and fourteen digits: four for the year, then two each for month,
// day, hour (24-hour), minute and second. The search for leftovers matches exactly this ending, so
// the format and the pattern '_r[0-9]{14}$' must change together.
QString TFrKvRestaurerDossier::NomBaseProvisoire(const QString &ABase, const QDateTime &ATime) {
    return ABase + QStringLiteral("_r") + ATime.toString(QStringLiteral("yyyyMMddHHmmss"));
}

namespace {

// What marks a provisional database as one a restore made: a database of the same kind of name
// that a user made himself is never taken for a leftover.
const QLatin1StringView MarqueProvisoire("Velmor : base provisoire d'une restauration");

// The lock a restore holds on its provisional database's name while it runs (on the server's
// own database, where every workstation's restore looks): a provisional database whose lock is
// free was left by a restore that died.
void VerrouProvisoire(TKvPgDataBase &AServeur, const QString &ANom, const char *AFonction, bool *AObtenu) {
    // The function name is inserted into the text because SQL cannot bind one as a parameter; the
    // callers pass literals only. The lock's two keys are 7160 and the hash of the name, so two
    // names with the same hash share a lock, and the sweep may then pass over a leftover.
    auto q = TKvPgSql::CreateRead(
        &AServeur, QStringLiteral("SELECT %1(7160, hashtext(:nom))::text").arg(QLatin1String(AFonction)));
    q->ParamByName(QStringLiteral("nom"))->SetAsString(ANom);
    q->Execute();
    // Only pg_try_advisory_lock has an answer that is read, a boolean whose text is "true" or
    // "false". The callers that lock with waiting or unlock pass null.
    if (AObtenu)
        *AObtenu = !q->Eof() && q->AsString(0) == u"true";
    q->Close();
}

// Drops the provisional databases that restores interrupted on this server left behind (the
// program stopped before its own drop): marked ones whose restore no longer runs. Each failure is
// logged and the others go on; the restore that calls this never fails for it.
void SupprimerProvisoiresAbandonnees(TInfoUserDossierUIHelper &AHelper, TKvPgDataBase &AServeur,
                                     const QString &AServeurUrl) {
    // The names are collected and the query closed before the first drop, since the same
    // connection then serves the lock calls. A failed search leaves the list as it stands and the
    // restore goes on.
    QStringList noms;
    JournaliserEchec(QStringLiteral("recherche des bases provisoires abandonnées"), [&] {
        auto q = TKvPgSql::CreateRead(
            &AServeur,
            QStringLiteral("SELECT d.datname::text FROM pg_database d WHERE d.datname ~ '_r[0-9]{14}$' "
                           "AND shobj_description(d.oid, 'pg_database') = :marque ORDER BY 1"));
        // The name's pattern alone is not enough: the database's comment must equal the mark too,
        // and it is compared as a whole, so a changed mark would no longer find databases marked
        // with the former text.
        q->ParamByName(QStringLiteral("marque"))->SetAsString(MarqueProvisoire);
        q->Execute();
        for (; !q->Eof(); q->Next())
            noms << q->AsString(0);
        q->Close();
    });
    for (const QString &nom : noms) {
        JournaliserEchec(QStringLiteral("suppression de la base provisoire abandonnée ") + nom, [&] {
            bool libre = false;
            // The "try" form answers at once; the waiting form would block this restore until the
            // other one ended.
            VerrouProvisoire(AServeur, nom, "pg_try_advisory_lock", &libre);
            if (!libre)
                return; // a restore of another workstation runs on it
            // Declared after the test above, so a lock that was not obtained is never released.
            // Its destructor runs even when the drop raises, and logs its own failure, because an
            // exception leaving a destructor during unwinding would end the program.
            struct TLiberer {
                TKvPgDataBase &s;
                const QString &n;
                ~TLiberer() {
                    JournaliserEchec(QStringLiteral("verrou de la base provisoire ") + n,
                                     [this] { VerrouProvisoire(s, n, "pg_advisory_unlock", nullptr); });
                }
            } liberer{AServeur, nom};
            QString url = AServeurUrl;
            url.chop(QStringLiteral("postgres").size());
            AHelper.DropDatabase(url + nom);
            ErrorSink::Journaliser(Exception(QStringLiteral("Base provisoire ") + nom +
                                             QStringLiteral(" d'une restauration interrompue supprimée")),
                                   QStringLiteral("TFrKvRestaurerDossier.RestaurerSauvegarde"));
        });
    }
}

} // namespace

void TFrKvRestaurerDossier::RestaurerSauvegarde(const QString &AFichier, const QString &ANomDossier,
                                                const QString &ANomBase) {
    // Does not itself check that ANomBase is new. The caller must have done so, as BoutonOk does
    // with VerifierNouveauDossier, because a failure below drops the target database whatever it
    // holds.
    TInfoUserDossier &s = *InfoUserDossier();
    const TPathDatabase serveur = TInfoUserDossier::GetPathDatabase(s.DossierDbPath());
    const QString provisoire =
        NomBaseProvisoire(ANomBase, FHorloge ? FHorloge() : QDateTime::currentDateTime());
    const QString hote = serveur.Fcomputer.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + serveur.Fcomputer + QLatin1Char(']')
                             : serveur.Fcomputer;
    const QString cible = QStringLiteral("postgresql://%1:%2/%3").arg(hote).arg(serveur.FPort).arg(ANomBase);
    const QString cheminProvisoire =
        QStringLiteral("postgresql://%1:%2/%3").arg(hote).arg(serveur.FPort).arg(provisoire);

    // The server's own database, as the superuser: the lock that says this restore runs, held
    // until the provisional database is gone (the connection closes last).
    TKvPgDataBase serveurDb;
    // PostgreSQL keeps advisory locks per database, so restores see each other's locks only if
    // they all connect to this same one.
    const QString serveurUrl = QStringLiteral("postgresql://%1:%2/postgres").arg(hote).arg(serveur.FPort);
    s.ConnectRoot(&serveurDb, serveurUrl, true);
    // Must come before this restore creates its own provisional database. A session can take again
    // a lock it already holds, so a later sweep would find this restore's lock "free" and drop the
    // database in use.
    SupprimerProvisoiresAbandonnees(*FHelper, serveurDb, serveurUrl);
    // Taken before the database exists, so that another workstation never finds it marked but
    // unlocked. No explicit unlock follows: the session's end releases it.
    VerrouProvisoire(serveurDb, provisoire, "pg_advisory_lock", nullptr);
    CreateDatabaseIfMissing(cheminProvisoire);
    {
        // The provisional database goes whatever happens next; its own failure is only logged.
        struct TSupprimerProvisoire {
            // Declared inside the inner block, so the drop runs before serveurDb closes and while
            // the lock is still held. The references point to strings of the outer scope, which
            // live longer.
            TInfoUserDossierUIHelper &h;
            const QString &chemin, &nom;
            ~TSupprimerProvisoire() {
                JournaliserEchec(QStringLiteral("suppression de la base provisoire ") + nom,
                                 [this] { h.DropDatabase(chemin); });
            }
        } suppression{*FHelper, cheminProvisoire, provisoire};
        auto marque = TKvPgSql::CreateRead(
            &serveurDb, QStringLiteral("SELECT format('COMMENT ON DATABASE %I IS %L', cast(:n as text), "
                                       "cast(:m as text))"));
        marque->ParamByName(QStringLiteral("n"))->SetAsString(provisoire);
        marque->ParamByName(QStringLiteral("m"))->SetAsString(MarqueProvisoire);
        marque->Execute();
        const QString commentaire = marque->AsString(0);
        marque->Close();
        serveurDb.ExecuteDirect(commentaire);
        // Stays outside the try below: if the dump cannot be restored, the target has not been
        // created yet and only the provisional database has to go.
        FHelper->RestoreDatabase(AFichier, cheminProvisoire);
        // The new base did not exist before (checked first): a failure from here on removes it,
        // so that nothing half made stands in the way of the next try.
        try {
            if (!FHelper->CreateDossierDatabase(cible))
                throw Exception(QStringLiteral("Echec de la création de la base ") + ANomBase);
            CopierDossier(s, provisoire, cible);
            ProvisionnerUtilisateurs(s, cible);
            // Registration comes last, so the dossier is not entered before its data is copied and
            // its users are provisioned. If it fails, the new database is dropped like after any
            // earlier step. A start date that is not positive is passed as a null QDate.
            EnregistrerNouveauDossier(s, ANomDossier, ANomBase,
                                      QStringLiteral("RESTAURATION DE ") + QFileInfo(AFichier).fileName(),
                                      s.DateDebDos() > 0 ? DateTime::ToQDate(s.DateDebDos()) : QDate());
        } catch (const std::exception &) {
            // Wrapped so that a failed drop is logged and does not replace the first error, which
            // the throw below passes on to BoutonOk.
            JournaliserEchec(QStringLiteral("suppression de la base ") + ANomBase,
                             [&] { FHelper->DropDatabase(cible); });
            throw;
        }
    }
}

void TFrKvRestaurerDossier::BoutonOk() {
    InfoParams()->flgError = true;
    if (FEnCours)
        return;
    const QString fichier = FedSauvegarde->text().trimmed();
    const QString dossier = FteDossier->text().trimmed();
    const QString base = FteBase->text().trimmed();
    // Refuses a path that does not exist as well as one that names a folder.
    if (fichier.isEmpty() || !QFileInfo(fichier).isFile()) {
        Prompts::ShowWarning(QStringLiteral("Choisissez le fichier de sauvegarde."));
        return;
    }
    TSauveTravail travail(FEnCours);
    // A refused name is the user's to correct: it gives a warning and no log entry, and nothing
    // has been created yet. Failures of the restore itself are logged and shown as errors.
    try {
        VerifierNouveauDossier(*InfoUserDossier(), dossier, base);
    } catch (const std::exception &e) {
        travail.Terminer();
        Prompts::ShowWarning(MessageException(e));
        return;
    }
    try {
        RestaurerSauvegarde(fichier, dossier, base);
    } catch (const std::exception &e) {
        travail.Terminer();
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvRestaurerDossier.RestaurerSauvegarde"));
        // The message speaks of a database that may remain because the cleanup's own failure is
        // only logged and does not reach this point.
        Prompts::ShowError(
            QStringLiteral("La restauration a échoué :\n") + MessageException(e) +
            QStringLiteral("\n\nLe dossier actuel n'a pas changé. Si la base ") + base +
            QStringLiteral(" existe, elle est incomplète : supprimez-la avant de recommencer."));
        return;
    }
    travail.Terminer();
    Prompts::ShowInformation(QStringLiteral("Restauration terminée : le dossier ") + dossier +
                             QStringLiteral(" est disponible à la connexion."));
    InfoParams()->flgError = false;
}

void TFrKvRestaurerDossier::BoutonCancel(TCloseAction &Action) {
    // Closing frees the window, and the modified mark is cleared because the typed fields are not
    // data to be saved.
    Action = caFree;
    SetModifiedByUser(false);
}

TFoKvRestaurerDossier::TFoKvRestaurerDossier(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvRestaurerDossier"));
    setWindowTitle(QStringLiteral("Restauration des données"));
    resize(600, 150);
    SetFormStyle(fsNormal);
    SetSizeable(false);
    ItmValider()->SetVisible(true);
}

TFrBaseFicheClass TFoKvRestaurerDossier::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvRestaurerDossier>();
}

namespace {
// A static object, so the registration is set up when the program loads, without a call from
// elsewhere in this code. Each identifier ties a form class to the parameter class its frame casts
// to in InfoParams(), so the two must stay matched.
const TInscription gInscriptionSauveBackup([] {
    InscrireFenetre("{D470DA51-51A7-45D8-923A-31B7DF701E7C}", FormeClasseOf<TFoKvSauveBackup>(),
                    InfoParamsClassOf<TSauveBackupInfoParams>());
    InscrireFenetre("{A3E5B1F7-92C4-4D06-8F1B-5E7D20C6A94C}", FormeClasseOf<TFoKvRestaurerDossier>(),
                    InfoParamsClassOf<TRestaurerDossierInfoParams>());
});
} // namespace
