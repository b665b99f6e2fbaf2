/*
 * Drives the SymmetricDS replication of the open dossier from one panel and the window that hosts
 * it. RafraichirEtat is the centre: it reads the local service and the dossier's base, keeps the
 * answers in FStatutLocal, FMoteurDossier, FEtatBase and FLocal, then rewrites the fields and
 * enables the buttons from them. A command handler checks or asks first, runs its command, shows
 * the result and refreshes. FOccupe is raised around commands and their refreshes so that a timer
 * tick or a manual refresh does not cut in. A successful activation also starts a timer that
 * repeats the refresh until the node is registered and has been in contact, or the ticks run out.
 */
#include "admin/FrSynchronisation.h"

#include "data/KvDossierOpening.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/WaitCursor.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// Service state compared without regard to case. RafraichirEtat and SynchroADurcir both treat it
// as "there is no service to judge", so the text must stay the one the status reader puts in
// EtatService.
const QString kSynchroNonInstalle = QStringLiteral("non installé");
// Number of follow-up ticks after an activation. With the 3000 ms interval of FtmSuivi, 20 ticks
// give about one minute of polling.
constexpr int kSynchroSuiviTicks = 20;

// Marks the panel busy for the time of a command: the hourglass shows, follow-up ticks wait.
class TSynchroOccupe {
public:
    // The former value is kept, not assumed to be false: a guard created while another one is
    // alive saves true and puts true back, so only the outermost guard frees the panel.
    explicit TSynchroOccupe(bool &AOccupe) : FOccupe(AOccupe), FAvant(AOccupe) { FOccupe = true; }
    // Also runs when the command throws, so a failed command cannot leave the panel busy for ever.
    ~TSynchroOccupe() { FOccupe = FAvant; }
    // A copy would put the flag back a second time, possibly in the middle of another command.
    TSynchroOccupe(const TSynchroOccupe &) = delete;
    TSynchroOccupe &operator=(const TSynchroOccupe &) = delete;

private:
    // Refers to the panel's own flag, so a guard has to be a local of one of the panel's methods
    // and must not outlive the panel.
    bool &FOccupe;
    bool FAvant;
    // The hourglass lasts exactly as long as the guard. This is why the handlers close the guard's
    // block before they show a message.
    TWaitCursor FSablier;
};

// Makes one state field. The object name is plain ASCII, hence the Latin-1 conversion; the caller
// still has to place the field with SynchroItem.
TKvTextEdit *SynchroChamp(const char *AName) {
    auto *e = new TKvTextEdit;
    e->setObjectName(QString::fromLatin1(AName));
    e->SetReadOnly(true);
    return e;
}

// A read-only field shows the start of its text, and the whole of it as its hint.
void SynchroAfficher(TKvTextEdit *AChamp, const QString &ATexte) {
    AChamp->setText(ATexte);
    // Setting the text leaves the cursor at its end, and a text wider than the field would then
    // show only its tail.
    AChamp->setCursorPosition(0);
    AChamp->setToolTip(ATexte);
}

QPushButton *SynchroBouton(const char *AName, const QString &ACaption, const QString &AHint) {
    auto *b = new QPushButton(ACaption);
    b->setObjectName(QString::fromLatin1(AName));
    b->setToolTip(AHint);
    return b;
}

// Adds a control that takes the available width. An empty caption hides the caption altogether, as
// for the alert, the help text and the diagnostic box.
TLayoutItem *SynchroItem(TLayoutGroup *AGroupe, const QString &ANom, QWidget *AControl,
                         const QString &ACaption = QString()) {
    TLayoutItem *i = AGroupe->AddItem(ANom, AControl, ACaption);
    i->SetShowCaption(!ACaption.isEmpty());
    i->SetAlignHorz(ahClient);
    return i;
}

// What is missing for the service to count as hardened, as the security field lists it.
QString SynchroADurcir(const TSymStatutLocal &S) {
    // Each condition that fails adds one entry, in a fixed order, so the same status gives the
    // same text.
    QStringList manque;
    if (!S.JavaOk)
        manque << QStringLiteral("JRE 21");
    if (!S.ModeClient)
        manque << QStringLiteral("--client");
    if (!S.JmxDesactive)
        manque << QStringLiteral("JMX actif");
    if (!S.DisableAttach)
        manque << QStringLiteral("DisableAttach");
    if (!S.TlsStrict)
        manque << QStringLiteral("TLS strict");
    // The virtual account is only required of an installed service: with an empty state or "non
    // installé" there is no account to look at, and the entry is left out.
    if (S.EtatService.compare(kSynchroNonInstalle, Qt::CaseInsensitive) != 0 && !S.EtatService.isEmpty() &&
        !S.CompteVirtuelOk)
        manque << QStringLiteral("compte virtuel");
    // Entries holding a blank are quoted so that they read as one item. With JavaOk and ModeClient
    // false and the rest true, the result is: À durcir ("JRE 21",--client).
    for (QString &m : manque)
        if (m.contains(QLatin1Char(' ')))
            m = QLatin1Char('"') + m + QLatin1Char('"');
    return QStringLiteral("À durcir (") + manque.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

// Builds the whole layout and the connections, but reads no state: the list of roles and the first
// refresh come with CreateFrame.
TFrKvSynchronisation::TFrKvSynchronisation(QWidget *aOwner) : TFrBaseFiche(aOwner) {
    setObjectName(QStringLiteral("FrKvSynchronisation"));
    resize(760, 620);
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    // State
    TLayoutGroup *grpEtat = root->AddGroup(QStringLiteral("grpEtat"),
                                           QStringLiteral("État de la synchronisation et sécurité JRE 21"));
    FlbAlerte = new QLabel;
    FlbAlerte->setObjectName(QStringLiteral("lbAlerte"));
    FlbAlerte->setWordWrap(true);
    FlbAlerte->setStyleSheet(QStringLiteral("color: #b03a2e; font-weight: bold;"));
    // The alert keeps its place at the top of the group but stays hidden until RafraichirEtat has
    // a text for it.
    FitmAlerte = SynchroItem(grpEtat, QStringLiteral("itmAlerte"), FlbAlerte);
    FitmAlerte->SetVisible(false);
    TLayoutGroup *colonnes = grpEtat->AddLigne(QStringLiteral("grpEtatColonnes"));
    colonnes->SetAlignHorz(ahClient);
    TLayoutGroup *gauche = colonnes->AddGroup(QStringLiteral("grpEtatGauche"));
    TLayoutGroup *droite = colonnes->AddGroup(QStringLiteral("grpEtatDroite"));
    // The two groups only serve to split the fields into columns, so they show neither caption nor
    // border.
    for (TLayoutGroup *g : {gauche, droite}) {
        g->SetShowCaption(false);
        g->SetShowBorder(false);
        g->SetAlignHorz(ahClient);
    }
    FedService = SynchroChamp("edService");
    FedSecuriteJre = SynchroChamp("edSecuriteJre");
    FedDossier = SynchroChamp("edDossier");
    FedNoeud = SynchroChamp("edNoeud");
    FedDernierContact = SynchroChamp("edDernierContact");
    FedLots = SynchroChamp("edLots");
    SynchroItem(gauche, QStringLiteral("itmService"), FedService, QStringLiteral("Service local"));
    SynchroItem(gauche, QStringLiteral("itmSecuriteJre"), FedSecuriteJre, QStringLiteral("Sécurité JRE"));
    SynchroItem(gauche, QStringLiteral("itmDossier"), FedDossier, QStringLiteral("Dossier ouvert"));
    SynchroItem(droite, QStringLiteral("itmNoeud"), FedNoeud, QStringLiteral("Nœud dossier"));
    SynchroItem(droite, QStringLiteral("itmDernierContact"), FedDernierContact,
                QStringLiteral("Dernier contact"));
    SynchroItem(droite, QStringLiteral("itmLots"), FedLots, QStringLiteral("Lots"));

    // Configuration
    FgrpConfiguration = root->AddGroup(QStringLiteral("grpConfiguration"),
                                       QStringLiteral("Activer la synchronisation sur ce dossier"));
    auto *aide = new QLabel(QStringLiteral("Importez un fichier .properties fourni par le serveur VPS ou "
                                           "saisissez les 3 champs ci-dessous. La base "
                                           "locale, le port PostgreSQL, le mot de passe aléatoire chiffré de "
                                           "symds et le durcissement JRE 21 sont "
                                           "configurés automatiquement."));
    aide->setObjectName(QStringLiteral("lbAide"));
    aide->setWordWrap(true);
    SynchroItem(FgrpConfiguration, QStringLiteral("itmAide"), aide);
    FbtImporterProps = SynchroBouton(
        "btImporterProps", QStringLiteral("Importer un fichier .properties…"),
        QStringLiteral(
            "Importer un fichier de nœud SymmetricDS (.properties) pour pré-remplir la configuration"));
    TLayoutItem *itmImporter =
        FgrpConfiguration->AddItem(QStringLiteral("itmImporterProps"), FbtImporterProps);
    itmImporter->SetShowCaption(false);
    itmImporter->SetAlignHorz(ahLeft);
    FedUrlReg = new TKvTextEdit;
    FedUrlReg->setObjectName(QStringLiteral("edUrlReg"));
    FedUrlReg->setToolTip(QStringLiteral("Adresse HTTPS d'enregistrement sur le serveur VPS SymmetricDS"));
    FedUrlReg->SetTextHint(QStringLiteral("https://sync.exemple.dz/sync/serveur"));
    SynchroItem(FgrpConfiguration, QStringLiteral("itmUrlReg"), FedUrlReg, QStringLiteral("URL VPS (HTTPS)"));
    TLayoutGroup *ligneNoeud = FgrpConfiguration->AddLigne(QStringLiteral("grpLigneNoeud"));
    ligneNoeud->SetAlignHorz(ahClient);
    FcbGroupe = new TKvComboBox;
    FcbGroupe->setObjectName(QStringLiteral("cbGroupe"));
    // Editable, because an imported file may name a role that is not in the list; GroupeChoisi
    // reads the text and not the selected index.
    FcbGroupe->setEditable(true);
    FcbGroupe->setToolTip(
        QStringLiteral("Rôle de ce poste dans la topologie SymmetricDS (server, store ou client)"));
    FcbGroupe->setMinimumWidth(230);
    FedExternalId = new TKvTextEdit;
    FedExternalId->setObjectName(QStringLiteral("edExternalId"));
    FedExternalId->SetTextHint(QStringLiteral("main"));
    FedExternalId->setToolTip(
        QStringLiteral("Identifiant unique de ce site (lettres, chiffres, _ ou -, ex. main, mag1)"));
    FedEngineName = new TKvTextEdit;
    FedEngineName->setObjectName(QStringLiteral("edEngineName"));
    FedEngineName->SetTextHint(QStringLiteral("Automatique"));
    FedEngineName->setToolTip(
        QStringLiteral("Nom du moteur SymmetricDS (optionnel : généré automatiquement si laissé vide)"));
    SynchroItem(ligneNoeud, QStringLiteral("itmGroupe"), FcbGroupe, QStringLiteral("Rôle (group.id)"));
    SynchroItem(ligneNoeud, QStringLiteral("itmExternalId"), FedExternalId,
                QStringLiteral("Site (external.id)"));
    SynchroItem(ligneNoeud, QStringLiteral("itmEngineName"), FedEngineName,
                QStringLiteral("Moteur (optionnel)"));
    TLayoutGroup *ligneConfig = FgrpConfiguration->AddLigne(QStringLiteral("grpLigneActiver"));
    FbtTesterServeur = SynchroBouton(
        "btTesterServeur", QStringLiteral("Tester le serveur distant"),
        QStringLiteral("Vérifier la joignabilité HTTPS et le certificat TLS du serveur distant"));
    FbtActiver =
        SynchroBouton("btActiver", QStringLiteral("Activer la synchronisation"),
                      QStringLiteral("Provisionner symds (mot de passe aléatoire chiffré), durcir JRE 21 et "
                                     "démarrer la synchronisation"));
    ligneConfig->AddItem(QStringLiteral("itmTesterServeur"), FbtTesterServeur)->SetShowCaption(false);
    ligneConfig->AddItem(QStringLiteral("itmActiver"), FbtActiver)->SetShowCaption(false);

    // Operation and diagnostic
    TLayoutGroup *grpExploitation =
        root->AddGroup(QStringLiteral("grpExploitation"), QStringLiteral("Exploitation et diagnostic"));
    // This group takes the height left by the two others, and the diagnostic box inside it does
    // the same.
    grpExploitation->SetAlignVert(avClient);
    TLayoutGroup *boutons = grpExploitation->AddLigne(QStringLiteral("grpBoutons"));
    // The eight buttons flow onto further rows when the panel is too narrow for a single one.
    boutons->SetWrap(true);
    boutons->SetAlignHorz(ahClient);
    FbtActualiser = SynchroBouton(
        "btActualiser", QStringLiteral("Actualiser"),
        QStringLiteral("Actualiser l'état du service, de la sécurité JRE et des lots SymmetricDS"));
    FbtDemarrer = SynchroBouton("btDemarrer", QStringLiteral("Démarrer"),
                                QStringLiteral("Démarrer le service VELMOR7-SymmetricDS"));
    FbtArreter = SynchroBouton("btArreter", QStringLiteral("Arrêter"),
                               QStringLiteral("Arrêter le service VELMOR7-SymmetricDS"));
    FbtDurcir = SynchroBouton(
        "btDurcir", QStringLiteral("Durcir JRE / ACL"),
        QStringLiteral("Appliquer le durcissement JRE 21, mode --client, sans JMX, TLS strict et ACL NTFS"));
    FbtSyncTriggers = SynchroBouton(
        "btSyncTriggers", QStringLiteral("Resynchroniser triggers"),
        QStringLiteral("Recréer ou resynchroniser les triggers SymmetricDS sur la base du dossier"));
    FbtRotationMdp = SynchroBouton(
        "btRotationMdp", QStringLiteral("Renouveler mdp symds"),
        QStringLiteral(
            "Générer un nouveau mot de passe aléatoire pour le rôle symds et mettre à jour les moteurs"));
    FbtOuvrirJournal = SynchroBouton(
        "btOuvrirJournal", QStringLiteral("Ouvrir journal"),
        QStringLiteral("Ouvrir le journal de SymmetricDS, ou à défaut celui de l'outil pgwarden"));
    FbtDesactiver = SynchroBouton(
        "btDesactiver", QStringLiteral("Désactiver ce dossier"),
        QStringLiteral("Désactiver le moteur SymmetricDS de ce dossier (les données métier sont "
                       "conservées)"));
    // The item's name comes from the button's name without its two-letter prefix: "btDemarrer"
    // gives "itmDemarrer". A button added here must keep that prefix.
    for (QPushButton *b : {FbtActualiser, FbtDemarrer, FbtArreter, FbtDurcir, FbtSyncTriggers, FbtRotationMdp,
                           FbtOuvrirJournal, FbtDesactiver})
        boutons->AddItem(QStringLiteral("itm") + b->objectName().mid(2), b)->SetShowCaption(false);
    FmmDiagnostic = new TKvMemo;
    FmmDiagnostic->setObjectName(QStringLiteral("mmDiagnostic"));
    FmmDiagnostic->SetReadOnly(true);
    FmmDiagnostic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FmmDiagnostic->setMinimumHeight(90);
    // Wrapping would break the alignment of the values, and the lines about engines can be long.
    FmmDiagnostic->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Its lines line up their values with blanks.
    FmmDiagnostic->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    TLayoutItem *itmDiag = SynchroItem(grpExploitation, QStringLiteral("itmDiagnostic"), FmmDiagnostic);
    itmDiag->SetAlignVert(avClient);

    FtmSuivi = new QTimer(this);
    FtmSuivi->setObjectName(QStringLiteral("tmSuivi"));
    // The timer is only configured here; DemarrerSuivi starts it. The interval and
    // kSynchroSuiviTicks together set how long the follow-up lasts.
    FtmSuivi->setInterval(3000);

    // Connects a button to a handler, with each click going through TraiterAction. The member
    // pointer is captured by value because the connection lives on long after this local function
    // object is gone.
    auto lier = [this](QPushButton *b, void (TFrKvSynchronisation::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { TraiterAction([this, h] { (this->*h)(); }); });
    };
    lier(FbtImporterProps, &TFrKvSynchronisation::btImporterPropsClick);
    lier(FbtTesterServeur, &TFrKvSynchronisation::btTesterServeurClick);
    lier(FbtActiver, &TFrKvSynchronisation::btActiverClick);
    lier(FbtActualiser, &TFrKvSynchronisation::btActualiserClick);
    lier(FbtDemarrer, &TFrKvSynchronisation::btDemarrerClick);
    lier(FbtArreter, &TFrKvSynchronisation::btArreterClick);
    lier(FbtDurcir, &TFrKvSynchronisation::btDurcirClick);
    lier(FbtSyncTriggers, &TFrKvSynchronisation::btSyncTriggersClick);
    lier(FbtRotationMdp, &TFrKvSynchronisation::btRotationMdpClick);
    lier(FbtOuvrirJournal, &TFrKvSynchronisation::btOuvrirJournalClick);
    lier(FbtDesactiver, &TFrKvSynchronisation::btDesactiverClick);
    // The ticks take the same path as the clicks, so an error raised while polling is handled like
    // one raised by a button.
    connect(FtmSuivi, &QTimer::timeout, this, [this] { TraiterAction([this] { tmSuiviTimer(); }); });
    // The test button depends on the address, so it follows each edit, including the text set by
    // an import, without waiting for a refresh.
    connect(FedUrlReg, &QLineEdit::textChanged, this, [this] { ActiverBoutonTest(); });
}

TFrKvSynchronisation::~TFrKvSynchronisation() = default;

// Fills the defaults of the activation form once, then reads the state. RafraichirEtat never
// rewrites the values of that form, so a later refresh keeps what the user typed.
void TFrKvSynchronisation::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    AvecDataChg([this] {
        // Each entry must begin with the group identifier followed by a blank: GroupeChoisi cuts
        // the text there, and the import compares the start of the entry.
        FcbGroupe->BeginUpdate();
        FcbGroupe->ClearItems();
        FcbGroupe->AddItem(QStringLiteral("server — Serveur principal"));
        FcbGroupe->AddItem(QStringLiteral("store — Magasin / Point de vente"));
        FcbGroupe->AddItem(QStringLiteral("client — Poste distant"));
        FcbGroupe->SetItemIndex(0);
        FcbGroupe->EndUpdate();
        FedExternalId->setText(QStringLiteral("main"));
    });
    // Last, since it enables or disables the controls that were just filled.
    RafraichirEtat();
}

// The identifier is ignored: the panel shows the state of the open dossier, not a record. Going
// through the button's handler means that nothing happens while a command runs.
void TFrKvSynchronisation::Actualiser(const TGUID &) {
    btActualiserClick();
}

// Reached from the window's "Fermer" button. The timer is stopped first so that no tick refreshes
// a panel that is closing, and the modified mark is cleared because nothing here is to be saved.
void TFrKvSynchronisation::BoutonOk() {
    InfoParams()->flgError = false;
    FtmSuivi->stop();
    SetModifiedByUser(false);
    CloseForm();
}

void TFrKvSynchronisation::BoutonCancel(TCloseAction &Action) {
    // Polling does not start again by itself after this; only a new successful activation restarts
    // it.
    FtmSuivi->stop();
    // Nothing of the panel is saved: what was typed for an activation is not a pending change.
    SetModifiedByUser(false);
    TFrBaseFiche::BoutonCancel(Action);
}

// Takes the text up to its first blank: "store — Magasin / Point de vente" gives "store". A typed
// role without a blank is returned whole, and an empty box gives an empty text, which
// btActiverClick passes to ValiderConfiguration.
QString TFrKvSynchronisation::GroupeChoisi() const {
    const QString texte = FcbGroupe->currentText().trimmed();
    const int blanc = texte.indexOf(QLatin1Char(' '));
    return (blanc < 0 ? texte : texte.left(blanc)).trimmed();
}

void TFrKvSynchronisation::ActiverBoutonTest() {
    // Reads FLocal as the last refresh left it. An address made of blanks counts as empty, since
    // the handler trims it too.
    FbtTesterServeur->setEnabled(FLocal && !FedUrlReg->text().trimmed().isEmpty());
}

// Reads everything first, builds the texts next and touches the controls last, in one block. Apart
// from CreateFrame, its callers hold a TSynchroOccupe while it runs.
void TFrKvSynchronisation::RafraichirEtat() {
    TInfoUserDossier &session = *InfoUserDossier();
    const TInfoBaseDossier base = InfoBaseDossier();
    // Kept in a member because ActiverBoutonTest needs it between two refreshes, when only the
    // address has changed.
    FLocal = base.Local;

    FStatutLocal = LireStatutLocal();
    // Emptied before the search, so that when no engine matches the base, the name and address of
    // the previous one do not linger.
    FMoteurDossier = TSymMoteurLocal();
    FAUnMoteurDossier = TrouverMoteurDossier(FStatutLocal, base.Base, FMoteurDossier);
    const TSymStatutLocal &S = FStatutLocal;

    QString service;
    // The order matters: a reading error hides all the rest, then comes a missing tool. A service
    // that is not installed is shown like our own, since a service that does not exist cannot
    // belong to another installation; only an installed one that is not ours gets the advice to
    // use the hardening button.
    if (!S.Erreur.isEmpty())
        service = QStringLiteral("Indisponible (") + S.Erreur + QLatin1Char(')');
    else if (!S.Disponible)
        service = QStringLiteral("Non livré sur ce poste");
    else if (S.EtatService.compare(kSynchroNonInstalle, Qt::CaseInsensitive) == 0 || S.AppartientVL7)
        service =
            QStringLiteral("%1 : %2 (%3 moteur(s))").arg(S.Service, S.EtatService).arg(S.Moteurs.size());
    else
        service =
            QStringLiteral("%1 : %2 (autre installation — cliquez sur Durcir)").arg(S.Service, S.EtatService);

    // The dash means that there is no verdict: without the tool, the hardening flags say nothing
    // about this computer.
    QString securite = QStringLiteral("—");
    if (S.Disponible)
        securite =
            S.Durci ? QStringLiteral("Sécurisé (JRE 21, mode --client, sans JMX, TLS strict, compte isolé)")
                    : SynchroADurcir(S);

    FEtatBase = LireEtatBase();
    // Only a session that was marked as lacking its node identity is checked again; for the others
    // this costs nothing.
    if (session.SymIdentiteAbsente()) {
        // The node may have been registered meanwhile: the dossier then leaves read-only mode (the
        // main window's title follows the session on its next tick).
        try {
            // Read-only mode is lifted only on a positive check. A negative one leaves the session
            // as it is, and the next refresh tries again.
            if (VerifierIdentiteNoeud(session))
                DefinirLectureSeule(session, false);
        } catch (const std::exception &e) {
            // The error is logged and not passed on, so that a failed check does not prevent the
            // panel from showing the rest of its state.
            ErrorSink::Journaliser(e, QStringLiteral("Identité du nœud de réplication"));
        }
    }
    const TSymEtatBase &E = FEtatBase;

    QString noeud, contact, lots;
    // The base has priority over the engine's file: once the sym schema exists, its tables tell
    // the real progress. The file alone only proves that an engine is configured, and without
    // either the dossier is not synchronised.
    if (E.SymPresent) {
        // A schema without a node identifier is an unfinished registration. Otherwise the three
        // texts are put in by one call, in a single pass, and the number then takes the remaining
        // %4.
        noeud = E.NodeId.isEmpty()
                    ? QStringLiteral("Schéma sym présent — enregistrement auprès du VPS en cours…")
                    : QStringLiteral("Nœud %1 (external_id=%2, groupe=%3, %4 nœud(s) actif(s))")
                          .arg(E.NodeId, E.ExternalId, E.NodeGroupId)
                          .arg(E.NbNoeudsActifs);
        // A node that has never been in contact has no date to convert, so the flag is tested
        // before the time is read.
        contact = E.HasHeartbeat
                      ? DateTime::ToQDateTime(E.HeartbeatTime).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                      : QStringLiteral("Aucun contact enregistré");
        lots = QStringLiteral("Sortants en attente : %1 | Erreurs sortantes : %2 | Erreurs entrantes : %3")
                   .arg(E.LotsSortantsAttente)
                   .arg(E.LotsSortantsErreur)
                   .arg(E.LotsEntrantsErreur);
    } else if (FAUnMoteurDossier) {
        noeud = QStringLiteral("Moteur %1 configuré (%2 / %3) — en attente de démarrage")
                    .arg(FMoteurDossier.EngineName, FMoteurDossier.GroupId, FMoteurDossier.ExternalId);
        contact = QStringLiteral("—");
        lots = QStringLiteral("—");
    } else {
        noeud = QStringLiteral("Synchronisation non activée sur ce dossier");
        contact = QStringLiteral("—");
        lots = QStringLiteral("—");
    }

    QString alerte;
    // One alert at a time, the most blocking first: a remote server, then a missing identity, then
    // the last error. An error hidden by one of the first two still appears in the diagnostic box.
    if (!FLocal)
        alerte = QStringLiteral("Ce poste est connecté à un serveur PostgreSQL distant (") + base.Host +
                 QStringLiteral("). ") +
                 QStringLiteral("L'activation et le pilotage du service SymmetricDS doivent être effectués "
                                "sur le poste serveur.");
    else if (E.SymPresent && E.NodeId.isEmpty())
        alerte =
            QStringLiteral("Schéma SymmetricDS présent mais identité de nœud absente (enregistrement non "
                           "abouti). Le dossier reste en lecture seule tant que le nœud n'est pas enregistré "
                           "ou désactivé.");
    else if (!E.DernierMessageErreur.isEmpty())
        alerte = QStringLiteral("Dernière erreur de synchronisation : ") + E.DernierMessageErreur;

    QStringList diag;
    if (FAUnMoteurDossier) {
        const TSymMoteurLocal &M = FMoteurDossier;
        // The blanks inside these labels line up the colons in the fixed-width font; a longer
        // label means padding the others again.
        diag << QStringLiteral("Moteur configuré pour ce dossier : ") + M.EngineName
             << QStringLiteral("  URL VPS            : ") + M.RegistrationUrl
             << QStringLiteral("  Groupe / External  : ") + M.GroupId + QStringLiteral(" / ") + M.ExternalId
             << QStringLiteral("  Mot de passe enc:  : ") +
                    (M.EncryptedPassword ? QStringLiteral("Oui (chiffré)") : QStringLiteral("Non"))
             << QStringLiteral("  SECURITY DEFINER   : ") +
                    (M.SecurityDefiner ? QStringLiteral("Oui") : QStringLiteral("Non"));
    }
    // This list covers the engines of the whole server, each with its base, so it can hold entries
    // although the open dossier has no engine of its own.
    if (S.Moteurs.isEmpty()) {
        diag << QStringLiteral("Aucun moteur SymmetricDS n'est configuré sur ce serveur.");
    } else {
        diag << QString()
             << QStringLiteral("Tous les moteurs présents sur ce serveur (%1) :").arg(S.Moteurs.size());
        for (const TSymMoteurLocal &m : S.Moteurs)
            diag << QStringLiteral("  • %1 → base %2 (%3:%4) [%5/%6]")
                        .arg(m.EngineName, m.DbName, m.DbHost)
                        .arg(m.DbPort)
                        .arg(m.GroupId, m.ExternalId);
    }
    if (!E.DernierMessageErreur.isEmpty())
        diag << QString() << QStringLiteral("Dernière erreur SQL/SymmetricDS :")
             << QStringLiteral("  ") + E.DernierMessageErreur;
    // Kept apart from the last replication error: this one only appears here and raises no alert.
    if (!E.Erreur.isEmpty())
        diag << QString() << QStringLiteral("Note diagnostic SQL : ") + E.Erreur;

    // Three levels of permission: the tool is present, the dossier can still be activated (local
    // server, tool present, no engine yet), and the installed service is ours to start or stop.
    const bool outil = S.Disponible;
    const bool configuration = FLocal && outil && !FAUnMoteurDossier;
    const bool aNous = FLocal && outil && S.AppartientVL7;
    // The controls are written inside AvecDataChg, as in CreateFrame, because these changes come
    // from the program and not from the user.
    AvecDataChg([&] {
        SynchroAfficher(FedService, service);
        SynchroAfficher(FedSecuriteJre, securite);
        SynchroAfficher(
            FedDossier,
            QStringLiteral("%1 (%2 — %3:%4)").arg(session.NomDossier(), base.Base, base.Host).arg(base.Port));
        SynchroAfficher(FedNoeud, noeud);
        SynchroAfficher(FedDernierContact, contact);
        SynchroAfficher(FedLots, lots);
        FlbAlerte->setText(alerte);
        FitmAlerte->SetVisible(!alerte.isEmpty());
        // The form disappears once the dossier has an engine. On a computer linked to a remote
        // server it can stay visible, but its controls are then disabled.
        FgrpConfiguration->SetVisible(!FAUnMoteurDossier);
        // The test button is left out of this list because it has a rule of its own, applied just
        // below: it needs neither the tool nor a dossier without an engine.
        for (QWidget *w : std::initializer_list<QWidget *>{FbtImporterProps, FedUrlReg, FcbGroupe,
                                                           FedExternalId, FedEngineName, FbtActiver})
            w->setEnabled(configuration);
        ActiverBoutonTest();
        // Start and stop each require one exact state. Any other state, such as "non installé" or
        // an empty text, leaves both disabled.
        FbtDemarrer->setEnabled(aNous &&
                                S.EtatService.compare(QStringLiteral("arrêté"), Qt::CaseInsensitive) == 0);
        FbtArreter->setEnabled(aNous &&
                               S.EtatService.compare(QStringLiteral("démarré"), Qt::CaseInsensitive) == 0);
        // Does not ask that the service be ours: hardening is precisely what the service field
        // proposes for another installation.
        FbtDurcir->setEnabled(FLocal && outil && !S.Durci);
        FbtSyncTriggers->setEnabled(FLocal && outil && FAUnMoteurDossier);
        FbtDesactiver->setEnabled(FLocal && outil && FAUnMoteurDossier);
        // The new password concerns every engine of the server, so one engine is enough, even when
        // it serves another base than the open dossier's.
        FbtRotationMdp->setEnabled(FLocal && outil && !S.Moteurs.isEmpty());
        FbtOuvrirJournal->setEnabled(FLocal && !S.LogFile.isEmpty());
        FmmDiagnostic->setPlainText(diag.join(QLatin1Char('\n')));
    });
}

// A refused elevation is tested first and shown as plain information, because it is a choice of
// the user and not a failure. Only a real failure names the log to consult.
void TFrKvSynchronisation::AfficherResultat(const TResultatPgWarden &R, const QString &ALibelle) {
    if (R.AnnuleUAC)
        Prompts::ShowInformation(R.Message);
    else if (R.Ok)
        Prompts::ShowInformation(ALibelle + QStringLiteral(" : ") + R.Message);
    else
        Prompts::ShowError(ALibelle + QStringLiteral(" : échec.\n") + R.Message +
                           QStringLiteral("\n\nJournal : ") + R.LogPath);
}

// Common path of the commands that need nothing more than a result and a refresh. An action that
// throws skips both the message and the refresh, but still frees the panel.
void TFrKvSynchronisation::ExecuterAction(const QString &ALibelle,
                                          const std::function<TResultatPgWarden()> &AAction) {
    TResultatPgWarden r;
    {
        // Closed before the message: otherwise the hourglass would stay over the dialog and the
        // follow-up ticks would be held back until the user answers.
        const TSynchroOccupe occupe(FOccupe);
        r = AAction();
    }
    AfficherResultat(r, ALibelle);
    const TSynchroOccupe occupe(FOccupe);
    // Done after failures and refusals too, because a command may have changed part of the state
    // before it stopped.
    RafraichirEtat();
}

// Gives the follow-up its full count again, even if one is already under way; starting a running
// QTimer restarts its interval.
void TFrKvSynchronisation::DemarrerSuivi() {
    FSuiviRestant = kSynchroSuiviTicks;
    FtmSuivi->start();
}

void TFrKvSynchronisation::tmSuiviTimer() {
    // A tick that falls while a command runs waits for the next one.
    if (FOccupe)
        return;
    // Only ticks that really refresh are counted. From 20, the twentieth one brings the count to 0
    // and stops the timer, after about 60 seconds or later if some ticks fell during commands.
    --FSuiviRestant;
    {
        const TSynchroOccupe occupe(FOccupe);
        RafraichirEtat();
    }
    // Tested after the refresh, on the state just read. The goal is reached when the schema
    // exists, the node has its identifier and a contact is recorded; any one of them missing keeps
    // the polling going while ticks remain.
    if (FSuiviRestant < 1 || (FEtatBase.SymPresent && !FEtatBase.NodeId.isEmpty() && FEtatBase.HasHeartbeat))
        FtmSuivi->stop();
}

// Serves both the button and Actualiser, and gives up without a message when a command is running,
// since that command ends with a refresh of its own in most handlers.
void TFrKvSynchronisation::btActualiserClick() {
    if (FOccupe)
        return;
    const TSynchroOccupe occupe(FOccupe);
    RafraichirEtat();
}

void TFrKvSynchronisation::btDemarrerClick() {
    ExecuterAction(QStringLiteral("Démarrage de SymmetricDS"), [] { return DemarrerService(); });
}

void TFrKvSynchronisation::btArreterClick() {
    // Any answer other than Yes gives up, including closing the question.
    if (Prompts::Confirm(QStringLiteral("Arrêter le service VELMOR7-SymmetricDS sur ce serveur ?")) !=
        TPromptResult::Yes)
        return;
    ExecuterAction(QStringLiteral("Arrêt de SymmetricDS"), [] { return ArreterService(); });
}

void TFrKvSynchronisation::btDurcirClick() {
    if (Prompts::Confirm(QStringLiteral("Appliquer le durcissement JRE 21 / SymmetricDS (service "
                                        "VELMOR7-SymmetricDS, mode --client sans port "
                                        "entrant, suppression JMX, TLS strict et ACL NTFS) ?")) !=
        TPromptResult::Yes)
        return;
    ExecuterAction(QStringLiteral("Durcissement de SymmetricDS"), [] { return DurcirService(); });
}

void TFrKvSynchronisation::btSyncTriggersClick() {
    // The button is disabled in this case, but the state may be older than the click, and without
    // an engine there is no name to pass on.
    if (!FAUnMoteurDossier)
        return;
    // Copied because the refresh that ends ExecuterAction rewrites FMoteurDossier.
    const QString moteur = FMoteurDossier.EngineName;
    ExecuterAction(QStringLiteral("Resynchronisation des triggers"),
                   [moteur] { return SyncTriggers(moteur); });
}

void TFrKvSynchronisation::btRotationMdpClick() {
    // The question stresses that the service restarts: the command touches all the engines, not
    // only the one of the open dossier.
    if (Prompts::Confirm(
            QStringLiteral("Générer un nouveau mot de passe aléatoire pour le rôle symds et mettre à "
                           "jour tous les moteurs SymmetricDS ?\nLe service sera brièvement "
                           "redémarré.")) != TPromptResult::Yes)
        return;
    ExecuterAction(QStringLiteral("Renouvellement du mot de passe symds"),
                   [] { return RenouvelerMotDePasse(); });
}

void TFrKvSynchronisation::btDesactiverClick() {
    if (!FAUnMoteurDossier)
        return;
    // Taken before the question: while it is open FOccupe is not raised, so a follow-up tick may
    // refresh and rewrite FMoteurDossier. The copy makes sure that the engine disabled is the one
    // named in the question.
    const QString moteur = FMoteurDossier.EngineName;
    if (Prompts::Confirm(
            QStringLiteral("Désactiver la synchronisation sur le dossier « ") +
            InfoUserDossier()->NomDossier() + QStringLiteral(" » (moteur ") + moteur +
            QStringLiteral(") ?\n\nLe fichier du moteur sera archivé (.disabled) et le service arrêté "
                           "s'il n'y a plus d'autre moteur actif.\nLes données métier de la base sont "
                           "conservées.")) != TPromptResult::Yes)
        return;
    ExecuterAction(QStringLiteral("Désactivation de la synchronisation"),
                   [moteur] { return DesactiverNoeud(moteur, true); });
}

void TFrKvSynchronisation::btActiverClick() {
    // Read once, so that the values validated, shown in the question and sent to the command are
    // the same ones.
    const QString url = FedUrlReg->text().trimmed();
    const QString groupe = GroupeChoisi();
    const QString site = FedExternalId->text().trimmed();
    // May stay empty, which asks for a generated name; it is therefore not part of the validation.
    const QString moteur = FedEngineName->text().trimmed();
    QString message;
    if (!ValiderConfiguration(url, groupe, site, message)) {
        Prompts::ShowWarning(message);
        return;
    }
    // Read again at the time of the command, without relying on FLocal, which dates from the last
    // refresh.
    const TInfoBaseDossier base = InfoBaseDossier();
    if (!base.Local) {
        Prompts::ShowWarning(QStringLiteral(
            "L'activation doit être effectuée depuis le poste serveur hébergeant PostgreSQL."));
        return;
    }
    // All five values go in by one call, which replaces them in a single pass. With chained calls,
    // a "%4F" inside the address would be taken for the place of the role.
    const QString question =
        QStringLiteral(
            "Activer la synchronisation SymmetricDS sur le dossier « %1 » (base %2) ?\n\n"
            "• Serveur distant : %3\n"
            "• Rôle / Site     : %4 / %5\n"
            "• Sécurité        : JRE 21 durci, mode --client, mot de passe aléatoire chiffré (symds)\n\n"
            "Une autorisation administrateur Windows (UAC) sera demandée.")
            .arg(InfoUserDossier()->NomDossier(), base.Base, url, groupe, site);
    if (Prompts::Confirm(question) != TPromptResult::Yes)
        return;
    // Does not go through ExecuterAction because the outcome decides whether the follow-up starts.
    TResultatPgWarden r;
    {
        const TSynchroOccupe occupe(FOccupe);
        r = ActiverNoeud(url, groupe, site, moteur);
    }
    AfficherResultat(r, QStringLiteral("Activation de la synchronisation"));
    // The activation returns before the node is registered with the remote server, so the panel
    // has to keep looking. After a failure or a refusal there is nothing to wait for.
    if (r.Ok)
        DemarrerSuivi();
    const TSynchroOccupe occupe(FOccupe);
    RafraichirEtat();
}

// Only fills the form from the chosen file: nothing is activated until the user presses the
// activation button. Cancelling the choice of the file leaves everything as it was.
void TFrKvSynchronisation::btImporterPropsClick() {
    QString fichier;
    if (!Prompts::ChoisirFichierOuvrir(
            QStringLiteral("Importer un fichier de nœud SymmetricDS (.properties)"),
            QStringLiteral("Fichiers SymmetricDS (*.properties);;Tous les fichiers (*)"), fichier))
        return;
    TSymConfigImport config;
    QString message;
    if (!ImporterProperties(fichier, config, message)) {
        Prompts::ShowError(message);
        return;
    }
    // A value that the file does not give leaves the field untouched, so that an import completes
    // what was typed and does not erase it.
    if (!config.RegistrationUrl.isEmpty())
        FedUrlReg->setText(config.RegistrationUrl);
    if (!config.ExternalId.isEmpty())
        FedExternalId->setText(config.ExternalId);
    if (!config.EngineName.isEmpty())
        FedEngineName->setText(config.EngineName);
    // Looks for the first entry that starts with the role, without regard to case: "STORE" becomes
    // "store" and selects the second entry, index 1. An unknown role is written as it stands, and
    // GroupeChoisi then returns it up to its first blank.
    if (!config.GroupId.isEmpty()) {
        const QString groupe = config.GroupId.toLower();
        int trouve = -1;
        for (int i = 0; i < FcbGroupe->ItemCount() && trouve < 0; ++i)
            if (FcbGroupe->ItemText(i).toLower().startsWith(groupe))
                trouve = i;
        if (trouve >= 0)
            FcbGroupe->SetItemIndex(trouve);
        else
            FcbGroupe->setEditText(config.GroupId);
    }
    ActiverBoutonTest();
    Prompts::ShowInformation(
        QStringLiteral("Paramètres importés depuis ") + QFileInfo(fichier).fileName() +
        QStringLiteral(".\nLa base locale, le port PostgreSQL et le mot de passe aléatoire "
                       "chiffré de symds seront configurés automatiquement."));
}

// Changes nothing on either side, so no refresh follows. The block ends before the message for the
// same reason as in ExecuterAction.
void TFrKvSynchronisation::btTesterServeurClick() {
    QString message;
    bool joignable = false;
    {
        const TSynchroOccupe occupe(FOccupe);
        joignable = TesterServeurDistant(FedUrlReg->text().trimmed(), message);
    }
    if (joignable)
        Prompts::ShowInformation(message);
    else
        Prompts::ShowWarning(message);
}

void TFrKvSynchronisation::btOuvrirJournalClick() {
    QString journal = FStatutLocal.LogFile;
    // The path dates from the last refresh, and the file may have gone since. The log of the
    // pgwarden tool, in the dossier's log folder, then takes its place.
    if (journal.isEmpty() || !QFileInfo::exists(journal))
        journal = QDir(InfoUserDossier()->LogPath()).filePath(QStringLiteral("pgwarden.log"));
    // Covers both paths, so the user gets a message and not a failed opening when neither log
    // exists yet.
    if (!QFileInfo::exists(journal)) {
        Prompts::ShowInformation(QStringLiteral("Aucun journal SymmetricDS trouvé pour le moment."));
        return;
    }
    // Opens the log with the program the system associates with that type of file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(journal));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvSynchronisation::TFoKvSynchronisation(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvSynchronisation"));
    setWindowTitle(QStringLiteral("Synchronisation (SymmetricDS)"));
    resize(780, 700);
    setMinimumSize(480, 460);
    FbtFermer = new QPushButton(QStringLiteral("Fermer"));
    FbtFermer->setObjectName(QStringLiteral("btFermer"));
    FbtFermer->setToolTip(QStringLiteral("Fermer la fenêtre Synchronisation"));
    FbtFermer->setFixedWidth(141);
    // The window brings its own closing button, at the bottom right, in place of the usual
    // validation button that FormCreate hides.
    TLayoutItem *itm = GrpRoot()->AddItem(QStringLiteral("ItmFermer"), FbtFermer);
    itm->SetShowCaption(false);
    itm->SetAlignHorz(ahRight);
    itm->SetAlignVert(avBottom);
    connect(FbtFermer, &QPushButton::clicked, this, [this] {
        TraiterAction([this] {
            // Without a frame there is nothing to close through, so the click does nothing.
            // Otherwise the frame closes the window itself, after stopping its timer.
            if (TFrKvSynchronisation *f = Synchronisation())
                f->BoutonOk();
        });
    });
}

// The parameters are not looked at: this window has one kind of frame whatever it is opened with.
TFrBaseFicheClass TFoKvSynchronisation::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvSynchronisation>();
}

void TFoKvSynchronisation::FormCreate() {
    TFoBase::FormCreate();
    // "Fermer" is the window's one button, opened modally or not.
    ItmValider()->SetVisible(false);
}

namespace {
// A namespace-scope object, so no code has to call it for the window to be registered. The
// identifier is what ties the window to whoever opens it by that key and must not change; the
// window has no parameters of its own, hence the plain base class.
const TInscription gInscriptionSynchronisation([] {
    InscrireFenetre("{D7A6E291-8C43-4F5E-B61A-9E3C2F70481D}", FormeClasseOf<TFoKvSynchronisation>(),
                    InfoParamsClassOf<TCustomInfoParams>());
});
} // namespace
