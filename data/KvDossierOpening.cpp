/*
 * Opens and closes a user's session on a dossier. FacturationConnect loads the dossier, connects,
 * and lets ChargerUtilisateurDossier fill the profile, node identity, rights and fiscal period
 * before the metadata and the notification listener start. Disconnect takes all this down again,
 * and also runs before each new connection. The state lives in the TInfoUserDossier passed around
 * and in two variables here, gNoeud and gSymPresent, which must be reset along with it. Rights
 * have to be in place before a period is chosen, because the choice depends on them.
 */
#include "data/KvDossierOpening.h"

#include "data/InterfaceSession.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPathDatabase.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The dossier's replication state: node code and indicator (-1 unknown, 0 absent, > 0 present).
QString gNoeud;
int32_t gSymPresent = -1;

// Null both when there is no connection object and when it is closed, so callers need a single
// test.
TKvPgDataBase *DossierOuvert(TInfoUserDossier &S) {
    TKvPgDataBase *db = S.IbFacturation();
    return db && db->Connected() ? db : nullptr;
}

// A null column becomes the empty GUID, which callers test with IsEmpty; a user without a group
// gives one.
TGUID Uuid(const TKvPgSql &q, int i) {
    return q.AsIsNull(i) ? TGUID() : q.AsUuid(i);
}
TDateTime Date(const TKvPgSql &q, int i) {
    return q.AsIsNull(i) ? 0 : q.AsDateTime(i);
}

// The built-in profile for a super administrator who has no user row in the dossier. The user id
// stays empty, so Disconnect writes no logout row for it and RechargerDroits returns at once.
void ProfilAdministrateur(TInfoUserDossier &S) {
    TinfoUser &u = S.InfoUser();
    u.FIdGroupe = TGUID();
    u.Fgroupe = QStringLiteral("ADMINISTRATEUR");
    u.FNom = QStringLiteral("ADMINISTRATEUR");
    u.FMasquerAchat = false;
    u.FNotModifDate = false;
    u.FAutoriStockNeg = false;
    u.FSuiviGps = false;
    u.FControleurCession = true;
    u.FAdministrateur = true;
    u.FPlatform = QStringLiteral("VELMOR");
    u.FArtDepot = TGUID();
    u.FCatClient = TGUID();
    u.FCommercial = TGUID();
    u.FObjectif = 0;
    S.SetMag(TGUID());
    S.SetIDUser(TGUID());
    gNoeud.clear();
    SessionRights::SetAdministrator();
}

// The login (1) or logout (2) row of the operations log, written by the dossier's own function.
// The history must not cost the user his session: a failure is logged and the opening or closing
// goes on.
void JournaliserConnexion(TKvPgDataBase &ADb, int ATypeOper) {
    try {
        auto q = TKvPgSql::CreateWrite(&ADb, QStringLiteral("select public.journal_connexion(:op)"));
        q->ParamByName(QStringLiteral("op"))->SetAsInteger(ATypeOper);
        q->Execute();
        q->Close();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, ATypeOper == 1 ? QStringLiteral("Journal de la connexion")
                                                 : QStringLiteral("Journal de la déconnexion"));
    }
}

} // namespace

QString NoeudDossier() {
    return gNoeud;
}

// With AidDossier at 0 the dossier already loaded in S is used. An Exception from any step is not
// passed on to the caller: it goes to ErrorSink, then S.ArretVelmor is called.
void FacturationConnect(TInfoUserDossier &S, bool Admin, int32_t AidDossier) {
    S.SetLectureSeule(false);
    S.SetSymIdentiteAbsente(false);
    try {
        if (AidDossier > 0 && !S.LoadDossierFromDataBase(AidDossier))
            throw Exception(QStringLiteral("Dossier non trouvé IdDossier: ") + QString::number(AidDossier));
        if (TKvPgDataBase *db = S.IbFacturation()) {
            // The previous session is closed before the connection gets new settings, so that its
            // logout row still goes out under the user who leaves.
            Disconnect(S);
            if (Admin)
                S.ConnectRoot(db, S.DossierDbPath(), false);
            else
                S.Connect(db, S.DossierDbPath(), false);
            db->SetConnected(true);
        }
        S.SetIsPosteServeur(GetPathDatabase(S.DossierDbPath()).FIsDbPathLocal());
        // An administrative opening stops at the bare connection: no user profile, rights, period,
        // metadata or listener.
        if (Admin)
            return;
        // False means that no active user row matches the login. Only a super administrator may go
        // on from there; for others the connection is closed before the refusal is raised.
        if (!ChargerUtilisateurDossier(S)) {
            if (!S.SuperADmin()) {
                Disconnect(S);
                throw Exception(QStringLiteral("Utilisateur non autorisé"));
            }
            // The profile comes first, as it sets the administrator rights that the choice of a
            // period then looks up.
            ProfilAdministrateur(S);
            ChoisirExerciceParDefaut(S);
        }
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        // The listener's settings are worked out here, on the main thread, and copied: its own
        // thread, which reconnects by itself, never reads the session's user and password.
        TKvPgDataBase reglages;
        S.Connect(&reglages, S.DossierDbPath(), false);
        StartNotifListener(CopieReglagesConnexion(reglages));
    } catch (const Exception &e) {
        ErrorSink::Traiter(&e);
        S.ArretVelmor();
    }
}

namespace {

std::vector<std::pair<QString, std::function<void()>>> &FermeturesDossier() {
    // A local static is built on first use, so a closer can be registered from another unit's
    // static initialiser whatever the order of initialisation.
    static std::vector<std::pair<QString, std::function<void()>>> fermetures;
    return fermetures;
}

} // namespace

// Closers are never removed and run in order of registration at every Disconnect, including the
// one before an opening. Each must therefore cope with having nothing to close, and whatever it
// captures must stay valid. Registering the same name twice runs both.
void InscrireFermetureDossier(const QString &ANom, std::function<void()> AFermer) {
    FermeturesDossier().emplace_back(ANom, std::move(AFermer));
}

// The order matters: the logout row needs both the open connection and the user's id, so it is
// written before either is cleared. The resets that follow do not depend on the connection, so
// they also happen when none was open.
void Disconnect(TInfoUserDossier &S) {
    RechargementDemande = false;
    // Their connections first: they work as the user who leaves.
    for (const auto &[nom, fermer] : FermeturesDossier())
        JournaliserEchec(nom, fermer);
    if (TKvPgDataBase *db = S.IbFacturation(); db && db->Connected()) {
        // Only a user's own session logs out; an interrupted unit of work is never committed by it.
        if (!S.IDUser().IsEmpty() && !db->ConnectionLost() && db->TransactionLevel() == 0)
            JournaliserConnexion(*db, 2);
        db->SetConnected(false);
    }
    S.ExerciceDatePeriode().Clear();
    S.SetIDCession(TGUID());
    S.SetMainChoixIdCession(TGUID());
    S.SetMag(TGUID());
    S.SetIDUser(TGUID());
    S.SetInfoUser(TinfoUser());
    gNoeud.clear();
    S.SetSymIdentiteAbsente(false);
    SessionRights::SetNoSession();
    StopNotifListener();
    S.OublierContexte();
    // Back to unknown, so that the next dossier is asked instead of inheriting this one's answer.
    gSymPresent = -1;
}

bool InternalFactConnect(TInfoUserDossier &S, int32_t AcodeDossier) {
    TKvPgDataBase *param = S.IBParam();
    if (!param || !param->Connected() || AcodeDossier == 0)
        return false;
    const bool found = S.LoadDossierFromDataBase(AcodeDossier);
    // The dossier has just been loaded, so 0 keeps FacturationConnect from loading it again. The
    // value returned tells of that loading, not of the connection.
    FacturationConnect(S, true, 0);
    return found;
}

// Returns false when no connection is open or no active user matches both the server's current
// user id and the session's user name. Other failures are raised to the caller.
bool ChargerUtilisateurDossier(TInfoUserDossier &S) {
    TKvPgDataBase *db = DossierOuvert(S);
    if (!db)
        return false;
    // Columns are read by position from 0, so one inserted in the middle shifts every later read:
    // U.mag_id is 10 and U.id is 25. The left join keeps a user who has no group.
    auto q = TKvPgSql::CreateRead(
        db,
        QStringLiteral(
            "select U.usergroup_id, G.NOM, U.NOM, U.USERNAME, coalesce(G.MASQUERACHAT,false), "
            "coalesce(U.NOTMODIFDATE,false), coalesce(U.AUTORISTOCKNEG,false), U.PERIODEDEB, U.PERIODEFIN, "
            "coalesce(U.NBJOURS,0), U.mag_id, U.artdepot_id, U.catclient_id, U.DATEDEB, U.DATEFIN, "
            "U.PLATFORM, "
            "coalesce(U.CESSIONUSER,0), coalesce(U.SUIVIGPS,false), coalesce(U.CONTROLEURCESSION,false), "
            "coalesce(U.ADMINISTRATEUR,false), U.HEURETRAVDEB, U.HEURETRAVFIN, current_timestamp, "
            "public.get_current_cession_id(), CAST('' AS text), U.id, U.commercial_id, "
            "coalesce(U.OBJECTIF,0)\n"
            "from UTILISATEURS U left join USERGROUPS G on G.id=U.usergroup_id\n"
            "where coalesce(U.ACTIF,true) and U.id=public.get_current_user_id() and "
            "upper(U.USERNAME)=upper(:USR)"));
    q->ParamByName(QStringLiteral("USR"))->SetAsString(S.Username());
    q->Execute();
    if (q->Eof()) {
        q->Close();
        return false;
    }
    TinfoUser u;
    u.FIdGroupe = Uuid(*q, 0);
    u.Fgroupe = q->AsString(1);
    u.FNom = q->AsString(2);
    u.Fusername = q->AsString(3);
    u.FMasquerAchat = q->AsBoolean(4);
    u.FNotModifDate = q->AsBoolean(5);
    u.FAutoriStockNeg = q->AsBoolean(6);
    u.FPeriodeDeb = Date(*q, 7);
    u.FPeriodeFin = Date(*q, 8);
    u.FNBJours = q->AsInt32(9);
    const TGUID mag = Uuid(*q, 10);
    u.FMagFix = false;
    u.FArtDepot = Uuid(*q, 11);
    u.FArtDepotFix = false;
    u.FCatClient = Uuid(*q, 12);
    u.FPlatform = q->AsString(15);
    // Clamped before the cast so that a stray value still gives an enumerator from 0 to 2: 5
    // becomes 2 and -1 becomes 0.
    u.FTypeCessionUser = TTypeCessionUser(std::clamp(q->AsInt32(16), 0, 2));
    u.FSuiviGps = q->AsBoolean(17);
    u.FControleurCession = q->AsBoolean(18);
    u.FAdministrateur = q->AsBoolean(19);
    u.FHeureDebTravail = Date(*q, 20);
    u.FHeureFinTravail = Date(*q, 21);
    u.FNow = Date(*q, 22);
    gNoeud = q->AsString(24);
    const TGUID idUser = Uuid(*q, 25);
    u.FCommercial = Uuid(*q, 26);
    u.FObjectif = q->AsFloat64(27);
    q->Close();
    q.reset();

    // The session is filled before the steps below, which read it: ChargerDroitsGroupe takes the
    // group from InfoUser.
    S.SetInfoUser(u);
    S.SetMag(mag);
    S.SetIDUser(idUser);

    VerifierIdentiteNoeud(S);
    ChargerDroitsGroupe(S);
    const int32_t n = ChoisirExerciceParDefaut(S);
    // The default period is already set at this point. The user is asked only when several are
    // visible, and a cancelled or empty choice keeps the default.
    if (n > 1) {
        TGUID chosen;
        if (InterfaceSession().ChoisirExercice(S.CodePeriode(), chosen) && !chosen.IsEmpty())
            S.ExerciceDatePeriode().Init(chosen, true);
    }
    S.OuvrirSessionControle();
    // Written last, so an opening that fails in an earlier step leaves no login row.
    JournaliserConnexion(*db, 1);
    return true;
}

void ChargerDroitsGroupe(TInfoUserDossier &S) {
    // Rights are cleared first, so a user without a group does not keep those of the session
    // before.
    SessionRights::SetNoSession();
    TKvPgDataBase *db = DossierOuvert(S);
    if (!db || S.InfoUser().FIdGroupe.IsEmpty())
        return;
    InterfaceSession().ChargerDroitsGroupe(*db, S.InfoUser().FIdGroupe);
}

// Refreshes only the group, its name, the hiding of purchase prices and the administrator flag,
// then the group's rights. The period, store and other profile fields stay as the opening set
// them.
void RechargerDroits(TInfoUserDossier &S) {
    TKvPgDataBase *db = DossierOuvert(S);
    if (!db || S.IDUser().IsEmpty())
        return;
    auto q = TKvPgSql::CreateRead(
        db, QStringLiteral("select U.usergroup_id, G.NOM, coalesce(G.MASQUERACHAT, false), "
                           "coalesce(U.ADMINISTRATEUR, false)\n"
                           "from UTILISATEURS U left join USERGROUPS G on G.id=U.usergroup_id\n"
                           "where U.id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(S.IDUser());
    q->Execute();
    if (q->Eof()) {
        q->Close();
        return;
    }
    TinfoUser &u = S.InfoUser();
    u.FIdGroupe = Uuid(*q, 0);
    u.Fgroupe = q->AsString(1);
    u.FMasquerAchat = q->AsBoolean(2);
    u.FAdministrateur = q->AsBoolean(3);
    q->Close();
    q.reset();
    ChargerDroitsGroupe(S);
}

// Sets the session's period and returns how many the user may see; throws when there is none, so a
// session never goes on without a period.
int32_t ChoisirExerciceParDefaut(TInfoUserDossier &S) {
    TKvPgDataBase *db = DossierOuvert(S);
    if (!db)
        throw Exception(QStringLiteral("Aucun exercice autorisé pour l'utilisateur ") + S.Username());
    // Active periods come first, then the latest start date, and the loop keeps the first match in
    // that order.
    auto q = TKvPgSql::CreateRead(
        db, QStringLiteral("select P.id, coalesce(P.CLOTURE,false) from PERIODECLOTURES P "
                           "order by coalesce(P.ACTIF,false) desc, P.DATEDEB desc"));
    q->Execute();
    int32_t visibles = 0;
    TGUID candidat, premier;
    while (!q->Eof()) {
        const TGUID id = q->AsUuid(0);
        const bool cloture = q->AsBoolean(1);
        // Attrib 0 hides the period, and bit 8 makes it read-only. Take three rows in order: A
        // with 8, B closed with 7, C open with 3. All three count as visible, premier is A and
        // candidat is C, so C is chosen. Without C, the fallback would be A even though it is
        // read-only.
        const int attrib = GetAccessCompe(TCT_EXERCICE, id).Attrib;
        if (attrib != 0) {
            ++visibles;
            if (premier.IsEmpty())
                premier = id;
            if (candidat.IsEmpty() && !cloture && (attrib & 8) == 0)
                candidat = id;
        }
        q->Next();
    }
    q->Close();
    q.reset();
    if (visibles == 0)
        throw Exception(QStringLiteral("Aucun exercice autorisé pour l'utilisateur ") + S.Username());
    S.ExerciceDatePeriode().Init(candidat.IsEmpty() ? premier : candidat, true);
    return visibles;
}

// The mode is held in three places that must agree: the session flag, the connection's parameter
// lines and, when the link is up, the server session.
void DefinirLectureSeule(TInfoUserDossier &S, bool AValeur) {
    S.SetLectureSeule(AValeur);
    TKvPgDataBase *db = S.IbFacturation();
    if (!db)
        return;
    QStringList lines = db->Parametres();
    // The line is added only once, however often the mode is set, and removeAll takes out every
    // copy.
    if (AValeur && !lines.contains(LigneLectureSeule))
        lines << LigneLectureSeule;
    else if (!AValeur)
        lines.removeAll(LigneLectureSeule);
    db->SetParametres(lines);
    // In PostgreSQL this sets the default for the transactions that follow; one already in
    // progress keeps its mode.
    if (db->Connected() && !db->ConnectionLost())
        db->ExecuteDirect(AValeur ? QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")
                                  : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"));
    // Back in write mode, a control session is opened if none exists yet. It needs a node
    // identity, a user and a period; the test on IDCession prevents a second one.
    if (!AValeur && !S.SymIdentiteAbsente() && S.IDCession().IsEmpty() && !S.IDUser().IsEmpty() &&
        !S.CodePeriode().IsEmpty())
        S.OuvrirSessionControle();
}

// False when no connection is open or the server reports that the node identity is absent; only
// the latter sets SymIdentiteAbsente. A null answer leaves the node code empty but still counts as
// success.
bool VerifierIdentiteNoeud(TInfoUserDossier &S) {
    TKvPgDataBase *db = DossierOuvert(S);
    if (!db)
        return false;
    gSymPresent = -1;
    try {
        auto q = TKvPgSql::CreateRead(db, QStringLiteral("select public.get_current_noeud()"));
        q->Execute();
        gNoeud = q->Eof() || q->AsIsNull(0) ? QString() : q->AsString(0);
        q->Close();
        S.SetSymIdentiteAbsente(false);
        return true;
    } catch (const Exception &e) {
        // The case is recognised by the text of the server's message, compared in lower case. If
        // that wording changes, the error is rethrown and the opening fails instead of being
        // flagged.
        if (!e.Message().toLower().contains(QStringLiteral("identite de noeud symmetricds absente")))
            throw;
        gNoeud.clear();
        S.SetSymIdentiteAbsente(true);
        return false;
    }
}

// Asks the server once and keeps the answer until Disconnect or VerifierIdentiteNoeud resets it. A
// null or missing answer is kept as 0, while a closed connection or a failed query leaves it
// unknown, to be asked again.
bool IsSymPresent(TInfoUserDossier &S) {
    if (gSymPresent == -1) {
        if (TKvPgDataBase *db = DossierOuvert(S)) {
            auto q = TKvPgSql::CreateRead(db, QStringLiteral("select public.get_current_sym_present()"));
            q->Execute();
            gSymPresent = q->Eof() || q->AsIsNull(0) ? 0 : q->AsInt32(0);
            q->Close();
        }
    }
    return gSymPresent > 0;
}

// Gives "SymmetricDS", "PowerSync", "SymmetricDS et PowerSync" or an empty text. Each check has
// its own try block, so the failure of one is logged and does not hide the other.
QString SynchronisationsPresentes(TInfoUserDossier &S) {
    TKvPgDataBase *db = DossierOuvert(S);
    if (!db)
        return QString();
    QString text;
    try {
        if (IsSymPresent(S))
            text = QStringLiteral("SymmetricDS");
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Synchronisations présentes : SymmetricDS"));
    }
    try {
        auto q = TKvPgSql::CreateRead(db, QStringLiteral("select public.get_current_powersync_present()"));
        q->Execute();
        const int v = q->Eof() || q->AsIsNull(0) ? 0 : q->AsInt32(0);
        q->Close();
        if (v > 0) {
            if (!text.isEmpty())
                text += QStringLiteral(" et ");
            text += QStringLiteral("PowerSync");
        }
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Synchronisations présentes : PowerSync"));
    }
    return text;
}

void DuplicateUser(const QString &AHostInfo, bool &AEjectUser) {
    AEjectUser = InterfaceSession().Confirmer(AHostInfo);
}

// Works on the global session, not on one passed in. The server identifies the user, so the
// statement targets the rows of whoever is connected, whatever the local profile holds.
void DelRegEvent() {
    TKvPgDataBase *db = InfoUserDossier()->IbFacturation();
    if (!db)
        return;
    auto q = TKvPgSql::CreateRead(
        db, QStringLiteral("delete from REGISTEVENT r where r.IDUSER = public.get_current_user_id()"));
    q->Execute();
    q->Close();
}
