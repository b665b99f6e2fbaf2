/*
 * Lets the user add or edit a dossier's connection entry, either by testing an existing PostgreSQL
 * database or by creating a new one. The form works on a TFicheConnexionInfoParams: Charger fills
 * the editors from it, and on OK CopierDansParametres and one of the two Valider methods write
 * back to it. AddDossier and EdiTDossier open the window, fill the parameters from the session in
 * a first callback and copy the accepted values back in a second. The session is written to the
 * database after the window has closed, never from the form itself. The commercial wizard is a
 * side path: when it creates the dossier, the form's own validation and copying are skipped.
 */
#include "admin/FicheConnexion.h"

#include "admin/UserEdit.h"
#include "data/KvDossierOpening.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvRoles.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "kit/KvUserAccessHelpers.h"
#include "kit/ValidateurMajuscules.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTime>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>
#include <cmath>

namespace {

const QString kFicheFiltre = QStringLiteral("Bases / Scripts (*.sql);;Tous les fichiers (*)");
const QString kFicheTitreFichier = QStringLiteral("Choix d'un fichier Base de données");
const QString kFicheTexteChemin = QStringLiteral("postgres://127.0.0.1:5432/Databasename");
const QString kFicheNomManquant = QStringLiteral("Indiquez le nom du dossier (nom de l'activité).");

// A time of day of the editor as a fraction of a day, and back.
TDateTime FicheHeureEnJour(const QTime &ATime) {
    // 06:00 is 21,600,000 ms, which gives 0.25.
    return ATime.msecsSinceStartOfDay() / 86400000.0;
}
// Keeps the time part alone and rounds it to whole seconds, so that the inexact fraction stored
// for 23:59:59 comes back as 86399 s and not one second less. The modulo wraps a value that rounds
// up to 86400 to midnight, since QTime has no 24:00:00. A full day, 1.0, therefore also reads as
// 00:00:00.
QTime FicheJourEnHeure(TDateTime AValue) {
    const double fraction = AValue - std::floor(AValue);
    return QTime::fromMSecsSinceStartOfDay(int(std::lround(fraction * 86400.0)) % 86400 * 1000);
}

// While OK works: the window's "Valider" off and the hourglass, both back on every way out.
class TFicheOkEnCours {
public:
    // AHost may be null, in which case the cursor alone changes. The window must outlive this
    // object, because the destructor uses the pointer again.
    explicit TFicheOkEnCours(TFoBase *AHost) : FHost(AHost) {
        if (FHost)
            FHost->btValider()->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TFicheOkEnCours() {
        QApplication::restoreOverrideCursor();
        if (FHost)
            FHost->btValider()->setEnabled(true);
    }
    // Qt stacks override cursors, so a copy would restore once too often when it is destroyed.
    TFicheOkEnCours(const TFicheOkEnCours &) = delete;
    TFicheOkEnCours &operator=(const TFicheOkEnCours &) = delete;

private:
    TFoBase *FHost;
};

} // namespace

// Proposes an activity name from a database path. An empty or blank path gives an empty name.
QString NomActiviteDepuisChemin(const QString &APath) {
    const QString texte = APath.trimmed();
    if (texte.isEmpty())
        return {};
    // The database name parsed from the path comes first; the last path component is used when the
    // parser finds none.
    QString nom = TInfoUserDossier::GetPathDatabase(texte).FDatabaseName.trimmed();
    if (nom.isEmpty())
        nom = QFileInfo(texte).fileName();
    // Cuts at the first dot, not the last: "dupont.2024.sql" becomes "dupont". A name that starts
    // with a dot ends up empty, which the Valider methods then refuse as a missing name.
    const int point = nom.indexOf(QLatin1Char('.'));
    return point >= 0 ? nom.left(point) : nom;
}

// Calls the wizard through the function held in ServicesCommandes, so this code does not depend on
// the wizard itself. AIdCree is reset first and is thus 0 whenever no wizard is registered; the
// user is then told so and the result is false.
bool LancerAssistantCommercial(QWidget *AOwner, bool ANouveauDossier, const QString &ANomDossier,
                               const QString &ANomBase, TDateTime ADateDeb, int &AIdCree) {
    AIdCree = 0;
    const auto &assistant = ServicesCommandes().AssistantCommercial;
    if (!assistant) {
        Prompts::ShowInformation(
            TexteFonctionnaliteEnMigration(QStringLiteral("Assistant gestion commerciale")));
        return false;
    }
    return assistant(AOwner, ANouveauDossier, ANomDossier, ANomBase, ADateDeb, AIdCree);
}

// Copies the base part, then this type's own fields when info is of the same type; for another
// type they keep their values. A field added to the type has to be added here too, or it is lost
// when parameters are copied.
void TFicheConnexionInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    const auto *p = dynamic_cast<const TFicheConnexionInfoParams *>(&info);
    if (!p)
        return;
    FileNew = p->FileNew;
    NouveauDossier = p->NouveauDossier;
    LancerAssistant = p->LancerAssistant;
    CreeParAssistant = p->CreeParAssistant;
    IdExistant = p->IdExistant;
    Nom = p->Nom;
    dbpath = p->dbpath;
    ConfPath = p->ConfPath;
    sauvePath = p->sauvePath;
    observ = p->observ;
    Intervall = p->Intervall;
    KeepDays = p->KeepDays;
    DateDeb = p->DateDeb;
    DateFin = p->DateFin;
}

// ---------------------------------------------------------------------------------------------
// Frame

TFrKvFicheConnexion::TFrKvFicheConnexion(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheConnexionInfoParams>()) {
    setObjectName(QStringLiteral("FrKvFicheConnexion"));
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    FGTop = root->AddGroup(QStringLiteral("GTop"));
    FGTop->SetDirection(ldTabbed);
    FGTop->SetAlignHorz(ahClient);
    TLayoutGroup *existant =
        FGTop->AddGroup(QStringLiteral("GExistant"), QStringLiteral("Connexion à un dossier éxistant"));
    TLayoutGroup *nouveau = FGTop->AddGroup(QStringLiteral("GNouveau"), QStringLiteral("Nouveau dossier"));

    // Builds the path editor of a tab. The layout item is named after the editor, so "EditDbPath"
    // gets "itmEditDbPath".
    auto cheminEdit = [&](TLayoutGroup *AGroupe, const char *ANom, const QString &ACaption) {
        auto *e = new TKvButtonEdit;
        e->setObjectName(QLatin1String(ANom));
        e->AddButton(QStringLiteral("..."));
        e->SetTextHint(kFicheTexteChemin);
        TLayoutItem *itm = AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, ACaption);
        itm->SetAlignHorz(ahClient);
        return e;
    };
    FEditDbPath = cheminEdit(existant, "EditDbPath", QStringLiteral("Nom du dossier"));
    FbtTestConnexion = new QPushButton(QStringLiteral("Tester la connexion"));
    FbtTestConnexion->setObjectName(QStringLiteral("btTestConnexion"));
    FbtTestConnexion->setAutoDefault(false);
    existant->AddItem(QStringLiteral("itmTestConnexion"), FbtTestConnexion)->SetShowCaption(false);

    FEditDbNewPath = cheminEdit(nouveau, "EditDbNewPath", QStringLiteral("Chemin du dossier"));
    FEditDbNewPath->setToolTip(QStringLiteral("Entrer le chemin pour un nouveau dossier"));
    FlbExistDeja = new QLabel(QStringLiteral("Ce dossier éxiste déja"));
    FlbExistDeja->setObjectName(QStringLiteral("lbExistDeja"));
    FlbExistDeja->setToolTip(QStringLiteral("Si vous continuez avec ce dossier vous allez l'écraser"));
    FlbExistDeja->setWordWrap(true);
    FlbExistDeja->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #c00000; font-weight: bold; "
                       "padding: 2px 6px; }"));
    FItmExisteDeja = nouveau->AddItem(QStringLiteral("ItmExisteDeja"), FlbExistDeja);
    FItmExisteDeja->SetShowCaption(false);
    // Stays hidden until VerifierBaseExistante finds a database at the new path or fails while
    // looking.
    FItmExisteDeja->SetVisible(false);
    FchkLancerAssistant = new QCheckBox(
        QStringLiteral("Lancer l'assistant gestion commerciale après la création du nouveau dossier"));
    FchkLancerAssistant->setObjectName(QStringLiteral("chkLancerAssistant"));
    FchkLancerAssistant->setChecked(true);
    nouveau->AddItem(QStringLiteral("itmLancerAssistant"), FchkLancerAssistant)->SetShowCaption(false);
    FbtAssist =
        new QPushButton(QStringLiteral("Assistant gestion commerciale (création guidée en 8 étapes)..."));
    FbtAssist->setObjectName(QStringLiteral("btAssist"));
    FbtAssist->setAutoDefault(false);
    nouveau->AddItem(QStringLiteral("itmAssist"), FbtAssist)->SetShowCaption(false);

    FEditNomActivite = new TKvTextEdit;
    FEditNomActivite->setObjectName(QStringLiteral("EditNomActivite"));
    FEditNomActivite->setValidator(new TValidateurMajuscules(FEditNomActivite));
    FEditNomActivite->SetTextHint(QStringLiteral("Nom du dossier qui sera afficher partout"));
    root->AddItem(QStringLiteral("itmNomActivite"), FEditNomActivite, QStringLiteral("Nom de l'activité"))
        ->SetAlignHorz(ahClient);

    TLayoutGroup *dates = root->AddLigne(QStringLiteral("grpDates"));
    FEditDateDeb = new TKvDateEdit;
    FEditDateDeb->setObjectName(QStringLiteral("EditDateDeb"));
    dates->AddItem(QStringLiteral("itmDateDeb"), FEditDateDeb, QStringLiteral("Date début éxercice"));
    FEditDateFin = new TKvDateEdit;
    FEditDateFin->setObjectName(QStringLiteral("EditDateFin"));
    dates->AddItem(QStringLiteral("itmDateFin"), FEditDateFin, QStringLiteral("Date fin d'exercice"));

    auto repertoire = [&](const char *ANom, const QString &ACaption) {
        auto *e = new TKvButtonEdit;
        e->setObjectName(QLatin1String(ANom));
        e->AddButton(QStringLiteral("..."));
        root->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, ACaption)->SetAlignHorz(ahClient);
        // Both lambdas copy the pointer e, because the click comes long after this constructor's
        // locals are gone.
        e->OnButtonClick = [this, e](QObject *, int) {
            TraiterAction([this, e] { ParcourirRepertoire(e); });
        };
        return e;
    };
    FDataPath = repertoire("DataPath", QStringLiteral("Répertoire Data"));
    FgbkPath = repertoire("gbkPath", QStringLiteral("Backup"));

    TLayoutGroup *backup = root->AddLigne(QStringLiteral("grpBackup"));
    FedIntervallBackup = new QTimeEdit;
    FedIntervallBackup->setObjectName(QStringLiteral("edIntervallBackup"));
    FedIntervallBackup->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    FedIntervallBackup->setToolTip(
        QStringLiteral("Intervall entre chaque backup interne (0 pas de sauvegarde)"));
    backup->AddItem(QStringLiteral("itmIntervallBackup"), FedIntervallBackup, QStringLiteral("Intervalle"));
    FedtKeepDays = new QSpinBox;
    FedtKeepDays->setObjectName(QStringLiteral("edtKeepDays"));
    FedtKeepDays->setRange(0, 36500);
    backup->AddItem(QStringLiteral("itmKeepDays"), FedtKeepDays, QStringLiteral("Conserver (jours)"));

    FEditObservation = new TKvTextEdit;
    FEditObservation->setObjectName(QStringLiteral("EditObservation"));
    root->AddItem(QStringLiteral("itmObservation"), FEditObservation, QStringLiteral("Observation"))
        ->SetAlignHorz(ahClient);

    for (TKvButtonEdit *e : {FEditDbPath, FEditDbNewPath}) {
        e->OnButtonClick = [this, e](QObject *, int) { TraiterAction([this, e] { ParcourirChemin(e); }); };
        // textChanged also fires for setText, hence the flgDataChg test: changes made through
        // AvecDataChg leave the activity name alone. Any other change of the path replaces the
        // name, including one typed by hand.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!flgDataChg())
                TraiterAction([this] { NomDepuisChemin(); });
        });
    }
    // A changed path is kept trimmed; the new one is checked against the server at once.
    connect(FEditDbPath, &QLineEdit::editingFinished, this, [this] {
        // isModified is true after typing but not after setText, so a path set by the program is
        // not handled again. AvecDataChg keeps the trimming from deriving the name a second time.
        if (!flgDataChg() && FEditDbPath->isModified())
            AvecDataChg([this] { FEditDbPath->setText(FEditDbPath->text().trimmed()); });
    });
    connect(FEditDbNewPath, &QLineEdit::editingFinished, this, [this] {
        if (flgDataChg() || !FEditDbNewPath->isModified())
            return;
        // editingFinished can come twice for one edit, on Enter and again when the focus leaves.
        // Clearing the flag before the check makes the second one return above instead of querying
        // the server again.
        FEditDbNewPath->setModified(false);
        AvecDataChg([this] { FEditDbNewPath->setText(FEditDbNewPath->text().trimmed()); });
        TraiterAction([this] { VerifierBaseExistante(); });
    });
    connect(FbtTestConnexion, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btTestConnexionClick(); }); });
    connect(FbtAssist, &QPushButton::clicked, this, [this] { TraiterAction([this] { btAssistClick(); }); });
}

// The base frame is created before the editors are filled. Charger runs inside AvecDataChg because
// it sets the name and then the path: without it, the path's textChanged would replace the stored
// name with one derived from the path.
void TFrKvFicheConnexion::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FGTop->SetItemIndex(0);
    AvecDataChg([this] { Charger(); });
}

// For a new entry the name, path and observation stay empty, while dates, directories and backup
// settings are still filled from the caller's defaults. A date of 0 means none and is shown as
// NullDate; CopierDansParametres does the reverse. KeepDays is held to the spin box's range, 0 to
// 36500.
void TFrKvFicheConnexion::Charger() {
    const TFicheConnexionInfoParams &p = *InfoParams();
    if (!p.FileNew) {
        FEditNomActivite->setText(p.Nom);
        FEditDbPath->setText(p.dbpath);
        FEditObservation->setText(p.observ);
    }
    FEditDateDeb->SetDate(p.DateDeb > 0 ? p.DateDeb : NullDate);
    FEditDateFin->SetDate(p.DateFin > 0 ? p.DateFin : NullDate);
    FDataPath->setText(p.ConfPath);
    FgbkPath->setText(p.sauvePath);
    FedIntervallBackup->setTime(FicheJourEnHeure(p.Intervall));
    FedtKeepDays->setValue(p.KeepDays);
}

// Reads the path of the tab being shown; index 1 is the new dossier tab, in the order the
// constructor added them.
void TFrKvFicheConnexion::NomDepuisChemin() {
    const QString chemin = FGTop->ItemIndex() == 1 ? FEditDbNewPath->text() : FEditDbPath->text();
    FEditNomActivite->setText(NomActiviteDepuisChemin(chemin));
}

// Returns true when a database answers at the new path, and shows the overwrite warning to match.
// An exception is logged, shown, and left in the label, with false as the result: false therefore
// covers both "no answer" and "the check failed".
bool TFrKvFicheConnexion::VerifierBaseExistante() {
    bool repond = false;
    try {
        QString erreur;
        repond = InfoUserDossier()->TestConnect(FEditDbNewPath->text().trimmed(), erreur);
        // Set again on each run, because an earlier failure may have left its message in the
        // label.
        FlbExistDeja->setText(QStringLiteral("Ce dossier éxiste déja"));
        FItmExisteDeja->SetVisible(repond);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvFicheConnexion.VerifierBaseExistante"));
        Prompts::ShowError(MessageException(e));
        FlbExistDeja->setText(MessageException(e));
        FItmExisteDeja->SetVisible(true);
        repond = false;
    }
    return repond;
}

// The dialog starts from the current path, or from the configuration directory when the editor is
// blank. chemin is both the starting point and the result; cancelling changes nothing.
void TFrKvFicheConnexion::ParcourirChemin(TKvButtonEdit *AEdit) {
    QString chemin = AEdit->text().trimmed().isEmpty() ? InfoUserDossier()->Configpath() : AEdit->text();
    if (!Prompts::ChoisirFichierOuvrir(kFicheTitreFichier, kFicheFiltre, chemin))
        return;
    // The guarded setText does not trigger the textChanged handler, so the name is derived
    // explicitly just after. Nor does it raise editingFinished, which is why the new path is also
    // checked here.
    AvecDataChg([&] { AEdit->setText(chemin); });
    NomDepuisChemin();
    if (AEdit == FEditDbNewPath)
        VerifierBaseExistante();
}

void TFrKvFicheConnexion::ParcourirRepertoire(TKvButtonEdit *AEdit) {
    QString chemin = AEdit->text();
    if (InfoUserDossier()->ChoisirRepertoire(this, chemin))
        AEdit->setText(chemin);
}

void TFrKvFicheConnexion::btTestConnexionClick() {
    QString erreur;
    if (InfoUserDossier()->TestConnect(FEditDbPath->text().trimmed(), erreur))
        Prompts::ShowInformation(QStringLiteral("Connexion réussie"));
    else
        Prompts::ShowInformation(QStringLiteral("Fichier inéxistant") + QLatin1Char('\n') + erreur);
}

// Hands the typed name, the database name and the start date to the wizard; a blank path gives an
// empty base name and a missing date gives 0. If the wizard returns false the form stays open as
// it was.
void TFrKvFicheConnexion::btAssistClick() {
    const QString chemin = FEditDbNewPath->text().trimmed();
    const QString base =
        chemin.isEmpty() ? QString() : TInfoUserDossier::GetPathDatabase(chemin).FDatabaseName;
    const TDateTime debut = FEditDateDeb->IsNull() ? 0 : FEditDateDeb->Date();
    int id = 0;
    if (!LancerAssistantCommercial(HostWindow(), true, FEditNomActivite->text().trimmed(), base, debut, id))
        return;
    TFicheConnexionInfoParams &p = *InfoParams();
    // CreeParAssistant makes BoutonOk accept without validating or copying the editors, so these
    // values must be in place before the window is given mrOk. IdExistant carries the id of the
    // wizard's dossier back to AddDossier.
    p.CreeParAssistant = true;
    p.NouveauDossier = true;
    p.IdExistant = id;
    SetModifiedByUser(false);
    if (TFoBase *host = HostWindow())
        host->SetModalResult(mrOk);
}

// Copies the editors before validation. The database path is left out on purpose of this step: the
// Valider methods set dbpath once the database has answered or been created. They also replace Nom
// with its trimmed form.
void TFrKvFicheConnexion::CopierDansParametres() {
    TFicheConnexionInfoParams &p = *InfoParams();
    p.Nom = FEditNomActivite->text();
    p.DateDeb = FEditDateDeb->IsNull() ? 0 : FEditDateDeb->Date();
    p.DateFin = FEditDateFin->IsNull() ? 0 : FEditDateFin->Date();
    p.observ = FEditObservation->text();
    p.ConfPath = FDataPath->text();
    p.sauvePath = FgbkPath->text();
    p.Intervall = FicheHeureEnJour(FedIntervallBackup->time());
    p.KeepDays = FedtKeepDays->value();
    p.NouveauDossier = FGTop->ItemIndex() == 1;
    // The box sits on the new dossier tab and is ticked by default, so its state counts for
    // nothing when an existing database is chosen.
    p.LancerAssistant = p.NouveauDossier && FchkLancerAssistant->isChecked();
}

void TFrKvFicheConnexion::BoutonOk() {
    TFicheConnexionInfoParams &p = *InfoParams();
    if (p.CreeParAssistant) {
        p.flgError = false;
        SetModifiedByUser(false);
        return;
    }
    // Set before any work and cleared on success alone, so a refusal or an exception leaves the
    // entry marked as failed.
    p.flgError = true;
    // Must be a named object: an unnamed one would be destroyed at once, giving the button and
    // cursor back before validation starts.
    const TFicheOkEnCours enCours(HostWindow());
    CopierDansParametres();
    if (FGTop->ItemIndex() == 1 ? ValiderNouveau() : ValiderExistant()) {
        p.flgError = false;
        SetModifiedByUser(false);
    }
}

// Checks the input, asks before overwriting, then drops and creates the database. Each refusal
// returns false and leaves the form to be corrected.
bool TFrKvFicheConnexion::ValiderNouveau() {
    TFicheConnexionInfoParams &p = *InfoParams();
    const QString chemin = FEditDbNewPath->text().trimmed();
    if (chemin.isEmpty()) {
        Prompts::ShowWarning(QStringLiteral("Indiquez le chemin ou le nom de la nouvelle base de données."));
        return false;
    }
    // A blank name is taken from the path, inside AvecDataChg like the other changes made by the
    // program.
    if (FEditNomActivite->text().trimmed().isEmpty())
        AvecDataChg([&] { FEditNomActivite->setText(NomActiviteDepuisChemin(chemin)); });
    p.Nom = FEditNomActivite->text().trimmed();
    if (p.Nom.isEmpty()) {
        Prompts::ShowWarning(kFicheNomManquant);
        return false;
    }
    // Checked again here even if leaving the field already did so, because the server's state may
    // have changed since. Any answer other than Yes stops before anything is dropped.
    const bool ecraser = VerifierBaseExistante();
    if (ecraser && Prompts::Confirm(QStringLiteral("La base de données : ") + chemin +
                                    QStringLiteral(" existe déjà.") + QLatin1Char('\n') +
                                    QStringLiteral("Voulez-vous l'écraser ?...")) != TPromptResult::Yes)
        return false;
    p.IdExistant = 0;
    TInfoUserDossierUIHelper helper(*InfoUserDossier());
    try {
        // For a new entry, looks up whether the name is already registered, and keeps the id found
        // so that AddDossier saves over that entry. It comes before the drop, so an exception here
        // leaves the old database in place. When editing, the caller already knows the id.
        if (p.FileNew) {
            int32_t id = 0;
            InfoUserDossier()->CheckNomDossier(p.Nom, id);
            p.IdExistant = id;
        }
        // Overwriting means a new database: the schema script never runs over old content.
        // The open dossier's database is refused here.
        if (ecraser)
            helper.DropDatabase(chemin);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvFicheConnexion.BoutonOk"));
        Prompts::ShowWarning(MessageException(e));
        return false;
    }
    if (!helper.CreateDossierDatabase(chemin))
        return false;
    p.dbpath = chemin;
    return true;
}

// Unlike the new dossier case, the database must already answer at the path. A blank name is
// derived from the path first, and dbpath is set after the connection test succeeds.
bool TFrKvFicheConnexion::ValiderExistant() {
    TFicheConnexionInfoParams &p = *InfoParams();
    const QString chemin = FEditDbPath->text().trimmed();
    if (FEditNomActivite->text().trimmed().isEmpty())
        AvecDataChg([&] { FEditNomActivite->setText(NomActiviteDepuisChemin(chemin)); });
    p.Nom = FEditNomActivite->text().trimmed();
    if (p.Nom.isEmpty()) {
        Prompts::ShowWarning(kFicheNomManquant);
        return false;
    }
    QString erreur;
    if (!InfoUserDossier()->TestConnect(chemin, erreur)) {
        Prompts::ShowError(QStringLiteral("La base de données : ") + chemin +
                           QStringLiteral(" n'existe pas") + QLatin1Char('\n') + erreur);
        return false;
    }
    p.dbpath = chemin;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheConnexion::TFoKvFicheConnexion(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvFicheConnexion"));
    setWindowTitle(QStringLiteral("Fiche de connexion"));
    resize(620, 380);
    SetFormStyle(fsNormal);
    ItmValider()->SetVisible(true);
}

TFrBaseFicheClass TFoKvFicheConnexion::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheConnexion>();
}

// ---------------------------------------------------------------------------------------------
// The session's operations on an entry

bool TInfoUserDossierUIHelper::AddDossier() {
    // Shows the form, then registers the dossier, opens it and lets its users be edited. The
    // second callback runs when the form is accepted, so confirme stays false on cancel. The
    // locals carry the form's results past the end of the dialog. The result is true once a
    // dossier has been registered, even if a later step is cut short.
    TInfoUserDossier &s = FSession;
    FIdAssistant = 0;
    bool confirme = false;
    bool parAssistant = false;
    bool nouveau = false;
    bool lancer = false;
    int32_t id = 0;
    Formes().execute(
        FormeClasseOf<TFoKvFicheConnexion>(),
        [&](TCustomInfoParams &AParams) {
            auto &p = static_cast<TFicheConnexionInfoParams &>(AParams);
            // Makes Charger leave name, path and observation empty, and makes ValiderNouveau look
            // the name up.
            p.FileNew = true;
            p.NouveauDossier = false;
            p.LancerAssistant = true;
            p.CreeParAssistant = false;
            p.IdExistant = 0;
            p.ConfPath = s.Configpath();
            p.DateDeb = s.DateDebDos();
            p.DateFin = s.DateFinDos();
            p.sauvePath = s.PathBackup();
            // The longest interval the editor can show. A full 24 hours would be 1.0, displayed as
            // 00:00:00, which the editor's tooltip gives as no backup.
            p.Intervall = DateTime::EncodeTime(23, 59, 59);
        },
        [&](TCustomInfoParams &AParams) {
            const auto &p = static_cast<const TFicheConnexionInfoParams &>(AParams);
            confirme = true;
            parAssistant = p.CreeParAssistant;
            nouveau = p.NouveauDossier;
            lancer = p.LancerAssistant;
            id = p.IdExistant;
            // The wizard worked from its own input, so the session must not take over the form's
            // editors, which were never validated.
            if (parAssistant)
                return;
            s.SetNomDossier(p.Nom);
            s.SetDossierDbPath(p.dbpath);
            s.SetConfigpath(p.ConfPath);
            s.SetObservation(p.observ);
            s.SetDateDebDos(p.DateDeb);
            s.SetDateFinDos(p.DateFin);
            s.SetParamBackupToRegistry(p.dbpath, p.sauvePath, p.Intervall, p.KeepDays);
        });
    if (parAssistant) {
        FIdAssistant = id;
        // The wizard registered its dossier; it becomes the session's only when none is open.
        TKvPgDataBase *fact = GetFactDatabase();
        // GetFactDatabase may return null, which counts as no dossier open.
        if (id > 0 && !(fact && fact->Connected()))
            s.SetIdDossier(id);
        return true;
    }
    if (!confirme || s.DossierDbPath().isEmpty())
        return false;

    // The account needs a name and a password before it is created below; values already in the
    // session are kept.
    if (s.Username().trimmed().isEmpty())
        s.SetUsername(QStringLiteral("ADMIN"));
    if (s.Motpasse().trimmed().isEmpty())
        s.SetMotpasse(MotDePasseAdmin(s));
    // A base just made from the schema knows no user yet: the one who made it comes first.
    if (nouveau)
        ReprendreUtilisateursNouvelleBase(s, s.DossierDbPath(), {s.Username()});
    CreateUserInDataBase(s, s.Username(), s.Motpasse(), s.DossierDbPath());
    if (nouveau) {
        // The id comes from the form's name lookup: 0 for a name not yet registered, otherwise the
        // entry to save over.
        s.SaveDossierToDataBase(id);
    } else {
        int32_t existant = 0;
        // CheckNomDossier returns true when the name is free, and 0 is then passed. If the name
        // already belongs to entry 7, it returns false with existant at 7, and that entry is saved
        // again instead of a second one being added.
        s.SaveDossierToDataBase(s.CheckNomDossier(s.NomDossier(), existant) ? 0 : existant);
    }
    s.SaveParamUserToDataBase(s.Username(), s.Motpasse());

    FacturationConnect(s, true, 0);
    // Closes the dossier on each way out from here, exceptions included. It is declared after
    // FacturationConnect, so an exception from the connection itself does not lead to Disconnect.
    // JournaliserEchec wraps the call because an exception leaving a destructor during unwinding
    // would end the program.
    struct TDeconnexion {
        TInfoUserDossier &s;
        ~TDeconnexion() {
            JournaliserEchec(QStringLiteral("AddDossier.Disconnect"), [this] { Disconnect(s); });
        }
    } deconnexion{s};
    // The entry is already saved at this point, so the result is still true.
    if (s.AbortVelmor())
        return true;
    // Modal, so that the dossier stays open as long as the users are edited.
    Formes().execute(
        FormeClasseOf<TFoKvUserEdit>(), [](TCustomInfoParams &p) { p.SetId(TGUID()); },
        [](TCustomInfoParams &) {});
    // Runs while deconnexion is still alive, so before the dossier is closed. false tells the
    // wizard that the dossier already exists, and its result does not affect the return value.
    if (nouveau && lancer) {
        int cree = 0;
        LancerAssistantCommercial(FormesMainForm(), false, QString(), QString(), 0, cree);
    }
    return true;
}

// Edits a registered entry; 0 stands for the session's current dossier. The entry is loaded into
// the session first, since the form is filled from there, and an unknown id throws before any
// window opens.
bool TInfoUserDossierUIHelper::EdiTDossier(int32_t code) {
    TInfoUserDossier &s = FSession;
    if (code == 0)
        code = s.IdDossier();
    if (!s.LoadDossierFromDataBase(code))
        throw Exception(QStringLiteral("Editer le dossier id dossier incorrect"));
    bool confirme = false;
    Formes().execute(
        FormeClasseOf<TFoKvFicheConnexion>(),
        [&](TCustomInfoParams &AParams) {
            auto &p = static_cast<TFicheConnexionInfoParams &>(AParams);
            p.FileNew = false;
            p.Nom = s.NomDossier();
            p.dbpath = s.DossierDbPath();
            p.ConfPath = s.Configpath();
            p.observ = s.Observation();
            // Backup settings are kept per database path, apart from the entry. On acceptance they
            // are written under the path chosen in the form, which may differ from the one read
            // here.
            s.GetParamBackupFromRegistry(s.DossierDbPath(), p.sauvePath, p.Intervall, p.KeepDays);
            p.DateDeb = s.DateDebDos();
            p.DateFin = s.DateFinDos();
        },
        [&](TCustomInfoParams &AParams) {
            const auto &p = static_cast<const TFicheConnexionInfoParams &>(AParams);
            confirme = true;
            s.SetNomDossier(p.Nom);
            s.SetDossierDbPath(p.dbpath);
            s.SetConfigpath(p.ConfPath);
            s.SetObservation(p.observ);
            s.SetDateDebDos(p.DateDeb);
            s.SetDateFinDos(p.DateFin);
            s.SetParamBackupToRegistry(p.dbpath, p.sauvePath, p.Intervall, p.KeepDays);
        });
    // Saved under the id it was loaded with, so renaming the dossier or moving it to another
    // database updates the same entry.
    if (confirme)
        s.SaveDossierToDataBase(code);
    return confirme;
}

namespace {
// Its constructor registers the window with its parameter type during static initialisation; the
// object is not used otherwise.
const TInscription gInscriptionFicheConnexion([] {
    InscrireFenetre("{A50446E2-D99E-4CA9-8B6E-BCDFC7AED999}", FormeClasseOf<TFoKvFicheConnexion>(),
                    InfoParamsClassOf<TFicheConnexionInfoParams>());
});
} // namespace
