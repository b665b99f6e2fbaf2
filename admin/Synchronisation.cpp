#include "admin/Synchronisation.h"

#include "data/KvDossierOpening.h"
#include "data/KvPathDatabase.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "data/KvSession.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/Registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <cerrno>
#include <memory>

namespace {

const QString kSymLanceur = QStringLiteral("LanceurAdministrateur");
const QString kSymCodeRefus = QStringLiteral("CodeRefusLanceur");
constexpr int kSymCodeRefusParDefaut = 126;

QString SymBin() {
    return InfoUserDossier()->BinPath();
}

QString SymOutil() {
    return OutilGestion(*InfoUserDossier());
}

bool SymOutilPresent(const QString &ATool) {
    const QFileInfo fi(ATool);
    return fi.isFile() && fi.isExecutable();
}

QString SymJournalOutil() {
    return QDir(InfoUserDossier()->LogPath()).filePath(QStringLiteral("pgwarden.log"));
}

// The launcher and its refusal code, from the installation's settings.
void SymLireLanceur(QString &ALanceur, int &ACodeRefus) {
    ALanceur.clear();
    ACodeRefus = kSymCodeRefusParDefaut;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(TInfoUserDossier::CleRegistre))
        return;
    ALanceur = reg.ReadString(kSymLanceur).trimmed();
    if (reg.ValueExists(kSymCodeRefus)) {
        try {
            ACodeRefus = reg.ReadInteger(kSymCodeRefus);
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("Réglage ") + kSymCodeRefus);
        }
    }
}

// Appends a line to the tool's log; a log that cannot be written does not stop the command.
void SymJournaliser(const QString &ALog, const QString &ALigne) {
    QDir().mkpath(QFileInfo(ALog).absolutePath());
    QFile f(ALog);
    if (!f.open(QIODevice::Append | QIODevice::Text)) {
        ErrorSink::Journaliser(
            Exception(QStringLiteral("Journal ") + ALog + QStringLiteral(" : ") + f.errorString()),
            QStringLiteral("pgwarden"));
        return;
    }
    f.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
             QStringLiteral(" [velmor] ") + ALigne + QLatin1Char('\n'))
                .toUtf8());
}

// Waits for the process to end, at most AMs: the window keeps painting, the user's input waits.
bool SymAttendreFin(QProcess &AProcess, int AMs) {
    if (AProcess.state() == QProcess::NotRunning)
        return true;
    QEventLoop boucle;
    QTimer delai;
    delai.setSingleShot(true);
    QObject::connect(&AProcess, &QProcess::finished, &boucle, &QEventLoop::quit);
    QObject::connect(&delai, &QTimer::timeout, &boucle, &QEventLoop::quit);
    delai.start(AMs);
    if (AProcess.state() != QProcess::NotRunning)
        boucle.exec(QEventLoop::ExcludeUserInputEvents);
    return AProcess.state() == QProcess::NotRunning;
}

int SymCodeSortie(const QProcess &AProcess) {
    return AProcess.exitStatus() == QProcess::NormalExit ? AProcess.exitCode() : -1;
}

// The system's error code for a program that did not start.
int SymErreurLancement(const QString &AProgramme) {
    const QFileInfo fi(AProgramme);
    if (!fi.exists())
        return ENOENT;
    if (!fi.isFile() || !fi.isExecutable())
        return EACCES;
    return ENOEXEC;
}

bool SymNomValide(const QString &ANom) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(ANom).hasMatch();
}

bool SymCommenceParHttps(const QString &AUrl) {
    return AUrl.toLower().startsWith(QLatin1String("https://"));
}

TSymMoteurLocal SymLireMoteur(const TJsonValue &o) {
    TSymMoteurLocal m;
    m.EngineName = Json::GetString(o, QStringLiteral("engine"));
    m.FileName = Json::GetString(o, QStringLiteral("file"));
    m.DbHost = Json::GetString(o, QStringLiteral("dbHost"));
    m.DbPort = Json::GetInt(o, QStringLiteral("dbPort"));
    m.DbName = Json::GetString(o, QStringLiteral("dbName"));
    m.DbUser = Json::GetString(o, QStringLiteral("dbUser"));
    m.GroupId = Json::GetString(o, QStringLiteral("groupId"));
    m.ExternalId = Json::GetString(o, QStringLiteral("externalId"));
    m.RegistrationUrl = Json::GetString(o, QStringLiteral("registrationUrl"));
    m.EncryptedPassword = Json::GetBool(o, QStringLiteral("encryptedPassword"));
    m.SecurityDefiner = Json::GetBool(o, QStringLiteral("securityDefiner"));
    return m;
}

// The program's own transport: one HEAD request, redirects not followed, certificates checked.
class TTransportHttpsQt : public ITransportHttps {
public:
    TReponseHead Head(const QUrl &AUrl, int AConnexionMs, int AReponseMs) override {
        QNetworkAccessManager acces;
        QNetworkRequest requete(AUrl);
        requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reponse(acces.head(requete));
        QEventLoop boucle;
        QTimer delai;
        delai.setSingleShot(true);
        bool connecte = false;
        bool depasse = false;
        QObject::connect(reponse.get(), &QNetworkReply::encrypted, &boucle, [&] {
            connecte = true;
            delai.start(AReponseMs);
        });
        QObject::connect(reponse.get(), &QNetworkReply::finished, &boucle, &QEventLoop::quit);
        QObject::connect(&delai, &QTimer::timeout, &boucle, [&] {
            depasse = true;
            reponse->abort();
        });
        delai.start(AConnexionMs);
        if (!reponse->isFinished())
            boucle.exec(QEventLoop::ExcludeUserInputEvents);
        TReponseHead r;
        if (depasse) {
            r.Erreur = connecte ? QStringLiteral("pas de réponse du serveur en %1 ms").arg(AReponseMs)
                                : QStringLiteral("pas de connexion au serveur en %1 ms").arg(AConnexionMs);
            return r;
        }
        const QVariant statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (statut.isValid()) {
            r.Recue = true;
            r.Statut = statut.toInt();
            r.Raison = reponse->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        } else {
            r.Erreur = reponse->errorString();
        }
        return r;
    }
};

ITransportHttps *&SymTransportInstalle() {
    static ITransportHttps *transport = nullptr;
    return transport;
}

ITransportHttps &SymTransport() {
    static TTransportHttpsQt propre;
    ITransportHttps *t = SymTransportInstalle();
    return t ? *t : propre;
}

TResultatPgWarden SymCommande(QStringList AArguments) {
    for (QString &a : AArguments)
        a = a.trimmed();
    return ExecuterPgWardenAdmin(AArguments);
}

} // namespace

TDelaisPgWarden &DelaisPgWarden() {
    static TDelaisPgWarden delais;
    return delais;
}

ITransportHttps *InstallerTransportHttps(ITransportHttps *ATransport) {
    ITransportHttps *avant = SymTransportInstalle();
    SymTransportInstalle() = ATransport;
    return avant;
}

QString MessagePgWarden(int32_t ACode) {
    switch (ACode) {
    case 0:
        return QStringLiteral("Opération réussie.");
    case 10:
        return QStringLiteral("Paramètres de ligne de commande invalides.");
    case 11:
        return QStringLiteral("Droits administrateur requis.");
    case 20:
        return QStringLiteral("Binaires PostgreSQL introuvables.");
    case 41:
        return QStringLiteral("Impossible de démarrer le service SymmetricDS.");
    case 42:
        return QStringLiteral("Impossible d'arrêter le service SymmetricDS.");
    case 44:
        return QStringLiteral("Le service SymmetricDS n'est pas installé.");
    case 45:
        return QStringLiteral("Délai dépassé lors du pilotage du service.");
    case 50:
        return QStringLiteral("Connexion au serveur PostgreSQL impossible.");
    case 51:
        return QStringLiteral("Mot de passe PostgreSQL non appliqué.");
    case 60:
        return QStringLiteral("Erreur lors de la configuration de SymmetricDS.");
    case 80:
        return QStringLiteral("Un outil externe a échoué.");
    default:
        return QStringLiteral("Erreur pgwarden (code %1).").arg(ACode);
    }
}

QString QuoterArgumentPgWarden(const QString &AArgument) {
    if (AArgument.isEmpty())
        return QStringLiteral("\"\"");
    if (!AArgument.contains(QLatin1Char(' ')) && !AArgument.contains(QLatin1Char('\t')) &&
        !AArgument.contains(QLatin1Char('"')))
        return AArgument;
    QString r = AArgument;
    r.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

QString LigneCommandePgWarden(const QString &ATool, const QStringList &AArguments) {
    QString ligne = QLatin1Char('"') + ATool + QLatin1Char('"');
    for (const QString &a : AArguments)
        ligne += QLatin1Char(' ') + QuoterArgumentPgWarden(a);
    return ligne;
}

bool ExecuterPgWardenCapture(const QStringList &AArguments, QString &ASortie, int32_t &AExitCode) {
    ASortie.clear();
    AExitCode = -1;
    const QString outil = SymOutil();
    if (!SymOutilPresent(outil))
        return false;
    QProcess process;
    process.setProgram(outil);
    process.setArguments(AArguments);
    process.setWorkingDirectory(SymBin());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return false;
    // The time limit covers the reading too: a tool that keeps its output open cannot hold the
    // window for ever. A status query changes nothing, so one still running is stopped.
    const bool fini = SymAttendreFin(process, DelaisPgWarden().Capture);
    if (!fini) {
        process.kill();
        process.waitForFinished(1000);
    }
    ASortie = QString::fromUtf8(process.readAll()).trimmed();
    AExitCode = fini ? SymCodeSortie(process) : CodePgWardenToujoursActif;
    return true;
}

TResultatPgWarden ExecuterPgWardenAdmin(const QStringList &AArguments) {
    TResultatPgWarden r;
    r.LogPath = SymJournalOutil();
    const QString outil = SymOutil();
    if (!SymOutilPresent(outil)) {
        r.ExitCode = -1;
        r.Message = QStringLiteral("Outil pgwarden.exe introuvable dans ") + SymBin();
        return r;
    }
    QString lanceur;
    int codeRefus = kSymCodeRefusParDefaut;
    SymLireLanceur(lanceur, codeRefus);
    auto process = std::make_unique<QProcess>();
    if (lanceur.isEmpty()) {
        process->setProgram(outil);
        process->setArguments(AArguments);
    } else {
        process->setProgram(lanceur);
        process->setArguments(QStringList{outil} + AArguments);
    }
    process->setWorkingDirectory(SymBin());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    SymJournaliser(r.LogPath, LigneCommandePgWarden(outil, AArguments));
    process->start();
    if (!process->waitForStarted()) {
        r.ExitCode = SymErreurLancement(process->program());
        r.Message = QStringLiteral("Impossible de lancer pgwarden.exe : ") + qt_error_string(r.ExitCode);
        return r;
    }
    if (!SymAttendreFin(*process, DelaisPgWarden().Admin)) {
        // The tool goes on by itself (stopping it halfway could leave the service half
        // configured); its process object goes when it ends.
        QProcess *enCours = process.release();
        QObject::connect(enCours, &QProcess::finished, enCours, &QObject::deleteLater);
        enCours->setParent(QCoreApplication::instance());
        r.ExitCode = CodePgWardenToujoursActif;
        r.Message = MessagePgWarden(r.ExitCode);
        SymJournaliser(r.LogPath,
                       QStringLiteral("toujours en cours après %1 s").arg(DelaisPgWarden().Admin / 1000));
        return r;
    }
    const int code = SymCodeSortie(*process);
    if (!lanceur.isEmpty() && code == codeRefus) {
        r.AnnuleUAC = true;
        r.ExitCode = CodeElevationAnnulee;
        r.Message = QStringLiteral("Élévation administrateur annulée par l'utilisateur.");
        return r;
    }
    r.ExitCode = code;
    r.Ok = code == 0;
    r.Message = MessagePgWarden(code);
    SymJournaliser(r.LogPath, QStringLiteral("code %1").arg(code));
    return r;
}

TSymStatutLocal LireStatutLocal() {
    TSymStatutLocal s;
    if (!SymOutilPresent(SymOutil())) {
        s.Erreur = QStringLiteral("pgwarden.exe introuvable dans ") + SymBin();
        return s;
    }
    QString sortie;
    int32_t code = 0;
    if (!ExecuterPgWardenCapture(
            {QStringLiteral("sym_status"), QStringLiteral("-json"), QStringLiteral("-silent")}, sortie,
            code)) {
        s.Erreur = QStringLiteral("Impossible d'interroger pgwarden.exe.");
        return s;
    }
    const int debut = sortie.indexOf(QLatin1Char('{'));
    TJsonValue j;
    try {
        if (debut >= 0)
            j = Json::Parse(sortie.mid(debut));
    } catch (const EJsonError &) {
        j = TJsonValue();
    }
    if (!j.is_object()) {
        s.Erreur = QStringLiteral("Réponse JSON invalide de pgwarden sym_status.");
        return s;
    }
    s.Disponible = Json::GetBool(j, QStringLiteral("delivered"));
    s.Service = Json::GetString(j, QStringLiteral("service"));
    s.EtatService = Json::GetString(j, QStringLiteral("state"));
    s.AppartientVL7 = Json::GetBool(j, QStringLiteral("owned"));
    s.CompteWindows = Json::GetString(j, QStringLiteral("account"));
    s.CompteVirtuelOk = Json::GetBool(j, QStringLiteral("virtualAccountOk"));
    s.JavaCommand = Json::GetString(j, QStringLiteral("javaCommand"));
    s.JavaOk = Json::GetBool(j, QStringLiteral("javaOk"));
    s.ModeClient = Json::GetBool(j, QStringLiteral("clientMode"));
    s.JmxDesactive = Json::GetBool(j, QStringLiteral("jmxDisabled"));
    s.DisableAttach = Json::GetBool(j, QStringLiteral("disableAttach"));
    s.TlsStrict = Json::GetBool(j, QStringLiteral("tlsStrict"));
    s.Durci = Json::GetBool(j, QStringLiteral("hardened"));
    s.SymDir = Json::GetString(j, QStringLiteral("symDir"));
    s.LogFile = Json::GetString(j, QStringLiteral("logFile"));
    const auto moteurs = j.find("engines");
    if (moteurs != j.end() && moteurs->is_array())
        for (const TJsonValue &m : *moteurs)
            if (m.is_object())
                s.Moteurs.append(SymLireMoteur(m));
    return s;
}

TSymEtatBase LireEtatBase() {
    TSymEtatBase e;
    TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
    if (!db || !db->Connected()) {
        e.Erreur = QStringLiteral("Aucun dossier connecté.");
        return e;
    }
    auto q = TKvPgSql::CreateRead(
        db, QStringLiteral("SELECT sym_present, node_id, external_id, node_group_id, sync_url, sync_enabled, "
                           "heartbeat_time, nb_noeuds_actifs, lots_sortants_attente, lots_sortants_erreur, "
                           "lots_entrants_erreur, dernier_message_erreur FROM public.sym_etat_dossier()"));
    try {
        q->Execute();
        if (!q->Eof()) {
            e.SymPresent = !q->AsIsNull(0) && q->AsBoolean(0);
            e.NodeId = q->AsString(1);
            e.ExternalId = q->AsString(2);
            e.NodeGroupId = q->AsString(3);
            e.SyncUrl = q->AsString(4);
            e.SyncEnabled = !q->AsIsNull(5) && q->AsBoolean(5);
            e.HasHeartbeat = !q->AsIsNull(6);
            e.HeartbeatTime = e.HasHeartbeat ? q->AsDateTime(6) : 0;
            e.NbNoeudsActifs = q->AsIsNull(7) ? 0 : q->AsInt32(7);
            e.LotsSortantsAttente = q->AsIsNull(8) ? 0 : q->AsInt32(8);
            e.LotsSortantsErreur = q->AsIsNull(9) ? 0 : q->AsInt32(9);
            e.LotsEntrantsErreur = q->AsIsNull(10) ? 0 : q->AsInt32(10);
            e.DernierMessageErreur = q->AsString(11);
        }
        q->Close();
    } catch (const std::exception &x) {
        e = TSymEtatBase();
        e.Erreur = MessageException(x);
        try {
            e.SymPresent = IsSymPresent(*InfoUserDossier());
        } catch (const std::exception &y) {
            ErrorSink::Journaliser(y, QStringLiteral("Schéma de réplication du dossier"));
        }
    }
    return e;
}

bool ImporterProperties(const QString &AFichier, TSymConfigImport &AConfig, QString &AMessage) {
    AConfig = TSymConfigImport();
    AMessage.clear();
    if (!QFileInfo(AFichier).isFile()) {
        AMessage = QStringLiteral("Fichier introuvable : ") + AFichier;
        return false;
    }
    QFile f(AFichier);
    if (!f.open(QIODevice::ReadOnly)) {
        AMessage = QStringLiteral("Fichier illisible : ") + AFichier + QStringLiteral(" (") +
                   f.errorString() + QLatin1Char(')');
        return false;
    }
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &brute : lignes) {
        const QString ligne = brute.trimmed();
        if (ligne.isEmpty() || ligne.startsWith(QLatin1Char('#')) || ligne.startsWith(QLatin1Char('!')))
            continue;
        const int egal = ligne.indexOf(QLatin1Char('='));
        if (egal < 1)
            continue;
        const QString cle = ligne.left(egal).trimmed().toLower();
        const QString valeur = ligne.mid(egal + 1).trimmed();
        if (cle == QLatin1String("engine.name")) {
            AConfig.EngineName = valeur;
        } else if (cle == QLatin1String("group.id")) {
            AConfig.GroupId = valeur;
        } else if (cle == QLatin1String("external.id")) {
            AConfig.ExternalId = valeur;
        } else if (cle == QLatin1String("registration.url")) {
            AConfig.RegistrationUrl = valeur;
        } else if (cle == QLatin1String("db.url")) {
            // jdbc:postgresql://host:port/base?options
            AConfig.DbName.clear();
            const int schema = valeur.indexOf(QLatin1String("://"));
            const int barre = schema < 0 ? -1 : valeur.indexOf(QLatin1Char('/'), schema + 3);
            if (barre >= 0) {
                const QString reste = valeur.mid(barre + 1);
                const int question = reste.indexOf(QLatin1Char('?'));
                AConfig.DbName = question < 0 ? reste : reste.left(question);
            }
        }
    }
    if (AConfig.RegistrationUrl.isEmpty() && AConfig.GroupId.isEmpty() && AConfig.ExternalId.isEmpty()) {
        AMessage =
            QStringLiteral("Ce fichier ne contient pas les clés SymmetricDS attendues (registration.url, "
                           "group.id, external.id).");
        return false;
    }
    return true;
}

bool ValiderConfiguration(const QString &AUrl, const QString &AGroupe, const QString &AExternalId,
                          QString &AMessage) {
    AMessage.clear();
    const QString url = AUrl.trimmed();
    if (!SymCommenceParHttps(url) || url.size() < 12) {
        AMessage = QStringLiteral("L'URL d'enregistrement doit commencer par https:// "
                                  "(ex. https://sync.exemple.dz/sync/serveur).");
        return false;
    }
    if (!SymNomValide(AGroupe.trimmed())) {
        AMessage = QStringLiteral("Le rôle du poste (group.id) est invalide (ex. server, store, client).");
        return false;
    }
    if (!SymNomValide(AExternalId.trimmed())) {
        AMessage = QStringLiteral(
            "L'identifiant du site (external.id) doit contenir uniquement lettres, chiffres, _ "
            "ou - (ex. main, mag1).");
        return false;
    }
    return true;
}

bool TesterServeurDistant(const QString &AUrl, QString &AMessage) {
    const QString url = AUrl.trimmed();
    if (!SymCommenceParHttps(url)) {
        AMessage = QStringLiteral("L'URL doit utiliser HTTPS.");
        return false;
    }
    const TReponseHead r =
        SymTransport().Head(QUrl(url), DelaisPgWarden().ConnexionHttps, DelaisPgWarden().ReponseHttps);
    if (!r.Recue) {
        AMessage = QStringLiteral("Connexion HTTPS impossible : ") + r.Erreur;
        return false;
    }
    if (r.Statut >= 200 && r.Statut <= 499) {
        AMessage = QStringLiteral("Serveur distant joignable en HTTPS (code HTTP %1).").arg(r.Statut);
        return true;
    }
    AMessage = QStringLiteral("Le serveur distant a répondu avec l'erreur HTTP %1 (%2).")
                   .arg(r.Statut)
                   .arg(r.Raison);
    return false;
}

bool TrouverMoteurDossier(const TSymStatutLocal &AStatut, const QString &ANomBase, TSymMoteurLocal &AMoteur) {
    const QString nom = ANomBase.trimmed();
    if (nom.isEmpty())
        return false;
    for (const TSymMoteurLocal &m : AStatut.Moteurs)
        if (m.DbName.compare(nom, Qt::CaseInsensitive) == 0) {
            AMoteur = m;
            return true;
        }
    return false;
}

TInfoBaseDossier InfoBaseDossier() {
    const TPathDatabase chemin = GetPathDatabase(InfoUserDossier()->DossierDbPath());
    TInfoBaseDossier r;
    r.Local = chemin.FIsDbPathLocal();
    r.Host = chemin.Fcomputer.isEmpty() ? QStringLiteral("127.0.0.1") : chemin.Fcomputer;
    r.Port = chemin.FPort < 1 ? 5432 : chemin.FPort;
    r.Base = chemin.FDatabaseName;
    return r;
}

QString NettoyerNomMoteur(const QString &ANom) {
    QString r;
    for (const QChar c : ANom) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
            c == QLatin1Char('-'))
            r += c;
        else if (c == QLatin1Char(' ') || c == QLatin1Char('.'))
            r += QLatin1Char('-');
    }
    int debut = 0;
    int fin = int(r.size());
    auto bord = [&](int i) { return r.at(i) == QLatin1Char('-') || r.at(i) == QLatin1Char('_'); };
    while (debut < fin && bord(debut))
        ++debut;
    while (fin > debut && bord(fin - 1))
        --fin;
    return r.mid(debut, fin - debut);
}

TResultatPgWarden ActiverNoeud(const QString &AUrl, const QString &AGroupe, const QString &AExternalId,
                               const QString &AEngine) {
    const TInfoBaseDossier base = InfoBaseDossier();
    QString moteur = NettoyerNomMoteur(AEngine.trimmed());
    if (moteur.isEmpty())
        moteur = NettoyerNomMoteur(base.Base.toLower() + QLatin1Char('-') + AExternalId.trimmed().toLower());
    return SymCommande({QStringLiteral("sym_add_node"), QStringLiteral("-engine"), moteur,
                        QStringLiteral("-db"), base.Base, QStringLiteral("-host"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("-port"), QString::number(base.Port),
                        QStringLiteral("-group"), AGroupe, QStringLiteral("-external"), AExternalId,
                        QStringLiteral("-regurl"), AUrl, QStringLiteral("-silent")});
}

TResultatPgWarden DesactiverNoeud(const QString &AEngine, bool ADropTriggers) {
    QStringList args{QStringLiteral("sym_remove_node"), QStringLiteral("-engine"), AEngine};
    if (ADropTriggers)
        args << QStringLiteral("-droptriggers");
    args << QStringLiteral("-silent");
    return SymCommande(args);
}

TResultatPgWarden DemarrerService() {
    return SymCommande({QStringLiteral("start_sym"), QStringLiteral("-silent")});
}

TResultatPgWarden ArreterService() {
    return SymCommande({QStringLiteral("stop_sym"), QStringLiteral("-silent")});
}

TResultatPgWarden DurcirService() {
    return SymCommande({QStringLiteral("sym_harden"), QStringLiteral("-silent")});
}

TResultatPgWarden SyncTriggers(const QString &AEngine) {
    return SymCommande(
        {QStringLiteral("sym_sync_triggers"), QStringLiteral("-engine"), AEngine, QStringLiteral("-silent")});
}

TResultatPgWarden RenouvelerMotDePasse() {
    return SymCommande({QStringLiteral("sym_rotate_password"), QStringLiteral("-silent")});
}
