/*
 * Runs dashboard source functions of the PostgreSQL dossier on worker threads and brings their
 * rows back to the main thread. LancerCalcul checks the source name, makes or replaces the engine
 * held in the registry, and queues a request. A worker takes the request, runs it through its own
 * connection, has ResultatDepuisRequete copy the rows into typed columns, and passes the outcome
 * to Livrer, which posts the callback to the dispatcher. Two things cross threads outside the
 * queue: the cancel state of a connection, under its mutex, and the atomic flags for ending a
 * worker or cancelling a calculation. Closing follows a strict order: empty the queue, flag and
 * cancel the workers, close the queue, then wait for the threads.
 */
#include "dashboards/engine/TdbMoteur.h"

#include "data/KvDossierOpening.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/Inscription.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QMetaObject>
#include <QtCore/QRegularExpression>
#include <mutex>
#include <pthread.h>

namespace {

const QString TropDeCalculsTdb = QStringLiteral("Tableau de bord : trop de calculs en attente");
const QString ContexteAffichageTdb = QStringLiteral("Tableau de bord : affichage du résultat d'une source");

// The text of an Exception comes from its own Message(); any other standard exception gives
// what(), read as UTF-8.
QString MessageExceptionTdb(const std::exception &E) {
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}

// ---- the program's dispatcher: queued on the application object

class TRepartiteurApplicationTdb final : public ITdbRepartiteur {
public:
    // The queued connection makes AProc run later from the event loop of the application's thread,
    // even when Poster is called on that same thread. A worker therefore does not wait for the
    // callback, and a callback does not start inside the call that posted it.
    void Poster(std::function<void()> AProc) override {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return; // the program is ending: nobody is left to receive the outcome
        QMetaObject::invokeMethod(app, std::move(AProc), Qt::QueuedConnection);
    }
};

// ---- the connection of a worker to the dossier

struct TReglagesConnexionTdb {
    // Plain values copied out of the session, so that a worker can connect without touching
    // session objects that belong to the main thread.
    QString Host;
    int Port = 5432;
    QString Base;
    QString Utilisateur;
    QString MotDePasse;
    QStringList Parametres;
};

// One worker's connection. The database object is used by the worker alone; the main thread enters
// through AnnulerRequete, which touches nothing but the members under FVerrou.
class TConnexionPgTdb final : public ITdbConnexionCalcul {
public:
    explicit TConnexionPgTdb(TReglagesConnexionTdb AReglages) : FReglages(std::move(AReglages)) {}

    TTdbResultatPtr Calculer(const QString &AFonction, const QString &AJson, bool AAvecObjectif) override {
        // Made before the try block, so the handler below can question FDb without a null test.
        if (!FDb)
            FDb = std::make_unique<TKvPgDataBase>(); // made on the worker's thread, used only there
        try {
            // True on the first call and again after a lost connection was closed by the handler
            // below; the settings are then applied afresh.
            if (!FDb->Connected()) {
                FDb->SetHost(FReglages.Host);
                FDb->SetPort(FReglages.Port);
                FDb->SetDatabaseName(FReglages.Base);
                FDb->SetUserName(FReglages.Utilisateur);
                FDb->SetPassword(FReglages.MotDePasse);
                FDb->SetParametres(FReglages.Parametres);
                FDb->SetConnected(true);
            }
            std::unique_ptr<TKvPgSql> q =
                TKvPgSql::CreateRead(FDb.get(), SqlCalculTdb(AFonction, AAvecObjectif));
            // The JSON travels as a bound value, unlike the function name, which is part of the
            // statement's text.
            q->ParamByName(QStringLiteral("p"))->SetAsString(AJson);
            {
                // Testing the flag and publishing the cancel handle form one step under the lock.
                // A cancel that came earlier is seen here and the statement does not start; one
                // that comes later finds the handle. With two separate locks a cancel could fall
                // between them and be missed.
                std::lock_guard<std::mutex> verrou(FVerrou);
                if (FAnnulee)
                    throw Exception(QStringLiteral("Calcul annulé : le tableau de bord se ferme"));
                FAnnulation = Pq.PQgetCancel(FDb->Handle());
            }
            try {
                // Runs without the lock; otherwise AnnulerRequete would wait for the very
                // statement it has to stop.
                q->Execute();
            } catch (...) {
                // The handle is released on the failing path as well as on the normal one, so the
                // next call starts with a null FAnnulation and no handle leaks.
                LibererAnnulation();
                throw;
            }
            LibererAnnulation();
            // Copies the cells out of the statement, so the result stays readable after Close and
            // on another thread.
            TTdbResultatPtr r = ResultatDepuisRequete(*q);
            q->Close();
            return r;
        } catch (const std::exception &) {
            // An ordinary SQL error keeps the connection open for the next request; a lost one is
            // closed, so that the next call finds it disconnected and opens it again.
            if (FDb->ConnectionLost())
                JournaliserEchec(QStringLiteral("Tableau de bord : fermeture d'une connexion perdue"),
                                 [this] { FDb->SetConnected(false); });
            throw;
        }
    }

    // The lock is held during PQcancel so that the worker, in LibererAnnulation, cannot free the
    // handle while it is in use. Calling this repeatedly is expected: the engine's destructor does
    // so until the worker ends.
    void AnnulerRequete() override {
        std::lock_guard<std::mutex> verrou(FVerrou);
        FAnnulee = true; // a statement about to start would not hear of the cancel
        // at the program's end the client library may already be gone, and the statement with it
        if (FAnnulation && Pq.PQcancel) {
            char erreur[256] = {0};
            Pq.PQcancel(FAnnulation, erreur, int(sizeof erreur)); // its outcome changes nothing here
        }
    }

    // Does nothing when no calculation was ever run, since FDb is then still null.
    void Fermer() override {
        if (FDb)
            JournaliserEchec(QStringLiteral("Tableau de bord : fermeture d'une connexion"),
                             [this] { FDb->SetConnected(false); });
        FDb.reset();
    }

private:
    // When the client library's function pointer is already null, the handle is just forgotten.
    // Setting it to null under the lock keeps a later cancel from using a freed handle.
    void LibererAnnulation() {
        std::lock_guard<std::mutex> verrou(FVerrou);
        if (FAnnulation && Pq.PQfreeCancel)
            Pq.PQfreeCancel(FAnnulation);
        FAnnulation = nullptr;
    }

    const TReglagesConnexionTdb FReglages;
    std::unique_ptr<TKvPgDataBase> FDb;
    std::mutex FVerrou;
    // Non-null at most from just before a statement runs until it returns or fails.
    PGcancel *FAnnulation = nullptr; // under FVerrou
    // Goes from false to true once and is not set back: a cancelled connection refuses later
    // statements.
    bool FAnnulee = false;           // under FVerrou
};

// ---- the engine registry (main thread)

struct TRegistreMoteurTdb {
    std::unique_ptr<TTdbMoteur> Moteur;
    // Not owned; null stands for the application's dispatcher.
    ITdbRepartiteur *Repartiteur = nullptr;
    // Copied by an engine when it is made, so a change reaches the next engine and not the current
    // one.
    TTdbReglagesMoteur Reglages;
};

// Never destroyed: the unloading below frees the engine, and a function-local object made after
// that registration would be destroyed before it runs.
TRegistreMoteurTdb &RegistreMoteurTdb() {
    static TRegistreMoteurTdb *registre = new TRegistreMoteurTdb;
    return *registre;
}

// The workers' connections go with the dossier: they are the user's, on that dossier.
const TInscription gInscription(
    [] {
        InscrireFermetureDossier(QStringLiteral("Tableau de bord : fermeture des calculs"), LibererMoteurTdb);
    },
    [] { LibererMoteurTdb(); });

void NommerThreadTdb() {
    // The system keeps 15 characters of a thread's name.
    const QByteArray nom = QByteArrayLiteral("VELMOR7 tableau de bord").left(15);
    // The cut gives "VELMOR7 tableau", exactly 15 bytes. Linux refuses a longer name outright
    // instead of shortening it.
    pthread_setname_np(pthread_self(), nom.constData());
}

// The wall-clock time of a cell (a time with zone already comes in local time) as a date-time
// without zone: held in UTC, so that no cell asks the system for the local zone (a file lookup
// each time), and so that its date and time read back as the server's wall clock.
QDateTime HorodatageTdb(TDateTime AValeur) {
    const DateTime::Parts p = DateTime::Decode(AValeur);
    // UTC is only a label here: a cell of 14:30 reads back as 14:30, but converting it with
    // toLocalTime in a zone two hours ahead would show 16:30.
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec), Qt::UTC);
}

} // namespace

// ---- result

TTdbResultat::TTdbResultat(QStringList ANoms, std::vector<QVariant> ACellules) : FNoms(std::move(ANoms)) {
    // Turns cells stored row after row into columns. With 3 names and 7 cells there are 7 / 3 = 2
    // rows, the seventh cell is ignored, and row 1, column 2 is cell 1 * 3 + 2 = 5. Without names
    // the row count is 0, which also avoids dividing by zero.
    const std::size_t n = std::size_t(FNoms.size());
    FLignes = n == 0 ? 0 : int(ACellules.size() / n);
    FColonnes.resize(n);
    for (std::size_t c = 0; c < n; ++c) {
        FColonnes[c].Variants.reserve(std::size_t(FLignes));
        FColonnes[c].Nuls.assign(std::size_t(FLignes), false);
        for (int r = 0; r < FLignes; ++r) {
            QVariant &v = ACellules[std::size_t(r) * n + c];
            // Has to be read before the next line moves the variant away.
            FColonnes[c].Nuls[std::size_t(r)] = !v.isValid() || v.isNull();
            FColonnes[c].Variants.push_back(std::move(v));
        }
    }
}

// Nothing is checked here: in each column, Nuls and the vector that matches Genre must hold
// ALignes entries, because the readers index them on the strength of FLignes alone.
TTdbResultat::TTdbResultat(QStringList ANoms, std::vector<TColonne> AColonnes, int ALignes)
    : FNoms(std::move(ANoms)), FColonnes(std::move(AColonnes)), FLignes(ALignes) {}

// A linear search in which the first of several equal names wins. A loop over many rows does
// better to look the index up once and use the overloads that take it.
int TTdbResultat::IndexColonne(const QString &ANom) const {
    for (int i = 0; i < FNoms.size(); ++i)
        if (FNoms[i].compare(ANom, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TTdbResultat::Valeur(int ALigne, int AColonne) const {
    // The -1 of IndexColonne is caught here too, which is how an unknown name ends as a null
    // value.
    if (ALigne < 0 || ALigne >= FLignes || AColonne < 0 || AColonne >= int(FColonnes.size()))
        return QVariant();
    const TColonne &c = FColonnes[std::size_t(AColonne)];
    const std::size_t r = std::size_t(ALigne);
    // Tested before the typed vectors, where a null cell holds a mere default such as 0 or an
    // empty text.
    if (c.Nuls[r])
        return QVariant();
    switch (c.Genre) {
    case gVariant:
        return c.Variants[r];
    case gBooleen:
        return c.Entiers[r] != 0;
    case gEntier32:
        // The cell is stored on 64 bits; the cast restores the column's width, so the variant
        // holds an int here and a qlonglong for gEntier64.
        return int(c.Entiers[r]);
    case gEntier64:
        return qlonglong(c.Entiers[r]);
    case gJson:
    case gTexte:
        return c.Textes[r];
    case gReel:
        return c.Reels[r];
    case gDate:
        return DateTime::ToQDate(c.Reels[r]);
    case gHorodatage:
        return HorodatageTdb(c.Reels[r]);
    case gUuid:
        return GuidToText(c.Guids[r]);
    }
    return QVariant();
}

QVariant TTdbResultat::Valeur(int ALigne, const QString &ANom) const {
    return Valeur(ALigne, IndexColonne(ANom));
}

double TTdbResultat::Nombre(int ALigne, const QString &ANom) const {
    const QVariant v = Valeur(ALigne, ANom);
    // A result of 0 may mean a null cell, an unknown column, a row out of range or a text that is
    // no number; use EstNul where the difference matters.
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

QString TTdbResultat::Texte(int ALigne, const QString &ANom) const {
    const QVariant v = Valeur(ALigne, ANom);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Makes a full copy of the column, and operator== calls it for each comparison, so it is costly on
// large results. Without a result size() is 0 and at() is not reached.
QStringList TTdbColonneTextes::Liste() const {
    QStringList textes;
    textes.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        textes << at(i);
    return textes;
}

// Works in two passes: the first picks a storage kind for each column and sizes its vector, the
// second fills the cells. A new kind has to be added to the type mapping, the sizing, the filling
// and TTdbResultat::Valeur alike.
TTdbResultatPtr ResultatDepuisRequete(TKvPgSql &ARequete) {
    using R = TTdbResultat;
    const int colonnes = ARequete.FieldCount();
    const int lignes = ARequete.RecordCount();
    const std::size_t n = std::size_t(lignes);
    QStringList noms;
    std::vector<R::TColonne> cols(static_cast<std::size_t>(colonnes));
    for (int c = 0; c < colonnes; ++c) {
        const TPGField_Info info = ARequete.FieldInfo(c);
        noms << info.FieldName;
        R::TColonne &col = cols[std::size_t(c)];
        switch (info.FieldType) {
        case 16:
            col.Genre = R::gBooleen;
            break;
        case 20:
            col.Genre = R::gEntier64;
            break;
        case 21:
        case 23:
            col.Genre = R::gEntier32;
            break;
        case 114:
        case 3802:
            col.Genre = R::gJson;
            break;
        case 700:
        case 701:
        case 790:
        case 1700:
            // These columns are all kept as doubles, so a value with more than about 15
            // significant digits is rounded.
            col.Genre = R::gReel;
            break;
        case 1082:
            col.Genre = R::gDate;
            break;
        case 1114:
        case 1184:
            col.Genre = R::gHorodatage;
            break;
        case 2950:
            col.Genre = R::gUuid;
            break;
        default:
            // A type not listed above is read with AsString and shown as its text.
            col.Genre = R::gTexte;
            break;
        }
        col.Nuls.assign(n, false);
        // Only the vector that serves the chosen kind is sized; the others stay empty, so reading
        // a column through the wrong one would go out of bounds.
        switch (col.Genre) {
        case R::gBooleen:
        case R::gEntier32:
        case R::gEntier64:
            col.Entiers.resize(n);
            break;
        case R::gReel:
        case R::gDate:
        case R::gHorodatage:
            col.Reels.resize(n);
            break;
        case R::gJson:
        case R::gTexte:
            col.Textes.resize(n);
            break;
        case R::gUuid:
            col.Guids.resize(n);
            break;
        case R::gVariant:
            break;
        }
    }
    // row by row, as the client library keeps the rows
    for (int r = 0; r < lignes; ++r) {
        const std::size_t i = std::size_t(r);
        for (int c = 0; c < colonnes; ++c) {
            R::TColonne &col = cols[std::size_t(c)];
            // Mind the argument order: IsNull takes the row first, whereas the As... readers below
            // take the column first.
            if (ARequete.IsNull(r, c)) {
                col.Nuls[i] = true;
                continue;
            }
            switch (col.Genre) {
            case R::gBooleen:
                col.Entiers[i] = ARequete.AsBoolean(c, r) ? 1 : 0;
                break;
            case R::gEntier32:
                col.Entiers[i] = ARequete.AsInt32(c, r);
                break;
            case R::gEntier64:
                col.Entiers[i] = ARequete.AsInt64(c, r);
                break;
            case R::gJson:
                col.Textes[i] = ARequete.AsJsonb(c, r);
                break;
            case R::gReel:
                col.Reels[i] = ARequete.AsFloat64(c, r);
                break;
            case R::gDate:
                // Dates and times stay in their numeric TDateTime form and become Qt values in
                // Valeur, when a cell is read.
                col.Reels[i] = ARequete.AsDate(c, r);
                break;
            case R::gHorodatage:
                col.Reels[i] = ARequete.AsDateTime(c, r);
                break;
            case R::gUuid:
                col.Guids[i] = ARequete.AsUuid(c, r);
                break;
            case R::gTexte:
                col.Textes[i] = ARequete.AsString(c, r);
                break;
            case R::gVariant:
                break;
            }
        }
    }
    // Built on a worker and read on the main thread; being const from here on, the rows need no
    // lock.
    return std::make_shared<const TTdbResultat>(std::move(noms), std::move(cols), lignes);
}

// ---- statements and connections

bool NomFonctionTdbValide(const QString &AFonction) {
    // Anchored at the very end: "$" alone would also let a final line break through.
    static const QRegularExpression nom(
        QRegularExpression::anchoredPattern(QStringLiteral("tdb_[a-z0-9_]+")));
    // At least one character must follow the prefix: "tdb_ventes" passes, while "tdb_",
    // "TDB_ventes" and "tdb_a.b" do not.
    return nom.match(AFonction).hasMatch();
}

QString SqlCalculTdb(const QString &AFonction, bool AAvecObjectif) {
    if (!AAvecObjectif)
        return QStringLiteral("SELECT * FROM public.%1(CAST(:p AS jsonb))").arg(AFonction);
    // The CTE lets one parameter feed both functions. The left join keeps rows without an
    // objective, with a null objectif, and the ordinality restores the source's own row order,
    // which a join does not guarantee. This form needs a cle column in the source, and the result
    // carries an extra ordinality column.
    return QStringLiteral("WITH p AS (SELECT CAST(:p AS jsonb) AS v)\r\n"
                          "SELECT s.*, o.objectif\r\n"
                          "  FROM p\r\n"
                          " CROSS JOIN public.%1(p.v) WITH ORDINALITY AS s\r\n"
                          "  LEFT JOIN public.tdb_objectifs(p.v) o ON o.cle = s.cle\r\n"
                          " ORDER BY s.ordinality")
        .arg(AFonction);
}

TTdbFabriqueConnexion FabriqueConnexionTdb(const QString &AUrl, std::chrono::seconds ADelaiRequete) {
    // The session is read here, on the main thread; the workers only copy what it gave.
    TKvPgDataBase modele;
    // A temporary database object receives the session's settings, which are then copied out; it
    // is gone when this function returns.
    InfoUserDossier()->Connect(&modele, AUrl, false);
    TReglagesConnexionTdb r;
    r.Host = modele.Host();
    r.Port = modele.Port();
    r.Base = modele.DatabaseName();
    r.Utilisateur = modele.UserName();
    r.MotDePasse = modele.Password();
    r.Parametres = modele.Parametres();
    // Added after the session's own parameters. A delay of 60 seconds gives statement_timeout=60s;
    // 0 would switch the server's limit off.
    r.Parametres << QStringLiteral("application_name=VELMOR7 tableaux de bord")
                 << QStringLiteral("options=-c default_transaction_read_only=on -c statement_timeout=%1s")
                        .arg(qlonglong(ADelaiRequete.count()));
    // The settings are captured by value, so the factory depends on neither the session nor the
    // local object, and each connection gets its own copy.
    return [r]() -> std::unique_ptr<ITdbConnexionCalcul> { return std::make_unique<TConnexionPgTdb>(r); };
}

ITdbRepartiteur &RepartiteurApplicationTdb() {
    // One instance, made on first use and without any state, so several workers can post through
    // it at the same time.
    static TRepartiteurApplicationTdb repartiteur;
    return repartiteur;
}

// ---- delivery

void Livrer(ITdbRepartiteur &ARepartiteur, TTdbResultatPtr AResultat, const QString &AErreur,
            TTdbFinCalcul AFin, ITdbCalculPtr ACalcul) {
    // The closure owns all it needs and refers to nothing in the engine, since it may run after
    // the engine is destroyed.
    ARepartiteur.Poster(
        [r = std::move(AResultat), e = AErreur, f = std::move(AFin), c = std::move(ACalcul)]() mutable {
            // Tested when the call runs, not when it is posted: a cancel made while the outcome
            // waits in the event queue still holds the callback back.
            if ((c && c->Annule()) || !f) {
                r.reset();
                return;
            }
            // An exception must not leave this closure, as it would pass into the event loop that
            // runs it.
            try {
                f(std::move(r), e);
            } catch (const std::exception &ex) {
                ErrorSink::Journaliser(ex, ContexteAffichageTdb);
            } catch (...) {
                ErrorSink::Journaliser(Exception(QStringLiteral("Exception inconnue")), ContexteAffichageTdb);
            }
        });
}

// ---- workers

TTdbTravailleur::TTdbTravailleur(TTdbMoteur &AMoteur, std::unique_ptr<ITdbConnexionCalcul> AConnexion)
    : FMoteur(AMoteur), FConnexion(std::move(AConnexion)) {}

TTdbTravailleur::~TTdbTravailleur() {
    // Covers a worker destroyed without the engine's closing sequence; after that sequence the
    // thread is already joined and both calls have no effect.
    Terminer();
    Attendre();
}

void TTdbTravailleur::Demarrer() {
    // Kept apart from the constructor so that the engine can build all its workers before any
    // thread runs.
    FThread = std::thread([this] { Execute(); });
}

void TTdbTravailleur::AnnulerRequete() {
    FConnexion->AnnulerRequete();
}

bool TTdbTravailleur::AttendreFin(std::chrono::milliseconds ADelai) {
    if (!FThread.joinable())
        return true;
    std::unique_lock<std::mutex> verrou(FFinVerrou);
    // A std::thread cannot be joined with a time limit, hence this flag. The predicate handles
    // both a false wake-up and a worker that ended before the wait began.
    return FFinSignal.wait_for(verrou, ADelai, [this] { return FFini; });
}

void TTdbTravailleur::Attendre() {
    if (FThread.joinable())
        FThread.join();
}

void TTdbTravailleur::Execute() {
    NommerThreadTdb();
    while (!FTermine.load()) {
        std::unique_ptr<TTdbDemande> demande;
        // The wait is bounded so that FTermine is looked at again even when no request arrives,
        // every 250 ms with the default settings.
        const TTdbIssueFile issue = FMoteur.FFile.Retirer(demande, FMoteur.FReglages.AttenteRetrait);
        if (issue == TTdbIssueFile::Delai)
            continue;
        if (issue != TTdbIssueFile::Succes)
            break;
        try {
            Traiter(*demande);
        } catch (...) {
            // An exception of no known kind escaped the computation: its caller hears nothing more,
            // the log keeps a trace and the worker goes on with the next request.
            ErrorSink::Journaliser(Exception(QStringLiteral("Exception inconnue")),
                                   QStringLiteral("Tableau de bord : calcul d'une source"));
        }
    }
    // Closed here because the connection was opened on this thread, and before FFini is set, so
    // that AttendreFin also covers the closing.
    JournaliserEchec(QStringLiteral("Tableau de bord : fin d'un calcul"), [this] { FConnexion->Fermer(); });
    std::lock_guard<std::mutex> verrou(FFinVerrou);
    FFini = true;
    FFinSignal.notify_all();
}

void TTdbTravailleur::Traiter(TTdbDemande &ADemande) {
    // A request cancelled while queued costs no statement; one cancelled later is computed and
    // then dropped by Livrer.
    if (ADemande.Calcul && ADemande.Calcul->Annule())
        return;
    TTdbResultatPtr resultat;
    QString erreur;
    try {
        resultat = FConnexion->Calculer(ADemande.Fonction, ADemande.Json, ADemande.AvecObjectif);
    } catch (const std::exception &e) {
        resultat.reset();
        erreur = MessageExceptionTdb(e);
        // An empty text means success to the callback, so a failure without a message needs one.
        if (erreur.isEmpty())
            erreur = QStringLiteral("Erreur inconnue");
    }
    Livrer(FMoteur.FRepartiteur, std::move(resultat), erreur, std::move(ADemande.Fin),
           std::move(ADemande.Calcul));
}

// ---- engine

TTdbMoteur::TTdbMoteur(const QString &AUrl, const QString &ACle, ITdbRepartiteur &ARepartiteur,
                       const TTdbReglagesMoteur &AReglages)
    : FCle(ACle), FRepartiteur(ARepartiteur), FReglages(AReglages), FFile(std::size_t(AReglages.Profondeur)) {
    Construire(FabriqueConnexionTdb(AUrl, AReglages.DelaiRequete));
}

TTdbMoteur::TTdbMoteur(TTdbFabriqueConnexion AFabrique, const QString &ACle, ITdbRepartiteur &ARepartiteur,
                       const TTdbReglagesMoteur &AReglages)
    : FCle(ACle), FRepartiteur(ARepartiteur), FReglages(AReglages), FFile(std::size_t(AReglages.Profondeur)) {
    Construire(AFabrique);
}

void TTdbMoteur::Construire(const TTdbFabriqueConnexion &AFabrique) {
    // Zero or a negative setting still gives one worker; with none, requests would queue up
    // without being served.
    const int nombre = FReglages.Travailleurs > 0 ? FReglages.Travailleurs : 1;
    // Every connection object is made before the first thread starts, so a factory that raises
    // leaves no thread running.
    for (int i = 0; i < nombre; ++i)
        FTravailleurs.push_back(std::make_unique<TTdbTravailleur>(*this, AFabrique()));
    for (auto &t : FTravailleurs)
        t->Demarrer();
}

TTdbMoteur::~TTdbMoteur() {
    FFile.Vider(); // queued requests are dropped, never delivered
    // All workers are told to stop before any is waited for, so their statements end side by side
    // and not one after another.
    for (auto &t : FTravailleurs) {
        t->Terminer();
        t->AnnulerRequete();
    }
    FFile.Fermer();
    // A cancel that reaches the server just before its statement is lost: asked again until
    // the worker ends, so that closing never waits for a long statement to finish.
    for (auto &t : FTravailleurs)
        while (!t->AttendreFin(std::chrono::milliseconds(100)))
            t->AnnulerRequete();
    for (auto &t : FTravailleurs)
        t->Attendre();
    FTravailleurs.clear();
}

void TTdbMoteur::Ajouter(std::unique_ptr<TTdbDemande> ADemande) {
    // Any outcome but success raises, a closed queue included. The request is freed with ADemande
    // as the exception leaves.
    if (FFile.Pousser(ADemande, FReglages.AttenteAjout) != TTdbIssueFile::Succes)
        throw Exception(TropDeCalculsTdb);
}

// ---- starting a calculation

TTdbMoteur *MoteurCourantTdb() {
    // The pointer is valid only until LibererMoteurTdb or a change of key in LancerCalcul destroys
    // the engine, so it should not be kept.
    return RegistreMoteurTdb().Moteur.get();
}

void LibererMoteurTdb() {
    // Blocks until the workers have ended. The dispatcher and settings stay in the registry for
    // the next engine.
    RegistreMoteurTdb().Moteur.reset();
}

ITdbRepartiteur *InstallerRepartiteurTdb(ITdbRepartiteur *ARepartiteur) {
    // An engine already running keeps its reference to the previous dispatcher, which must
    // therefore live until that engine is gone.
    ITdbRepartiteur *avant = RegistreMoteurTdb().Repartiteur;
    RegistreMoteurTdb().Repartiteur = ARepartiteur;
    return avant;
}

void ReglerMoteursTdb(const TTdbReglagesMoteur &AReglages) {
    RegistreMoteurTdb().Reglages = AReglages;
}

ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams, TTdbFinCalcul AFin) {
    // The name goes into the statement's text as it stands: only a plain source name may pass.
    if (!NomFonctionTdbValide(ASource.Fonction))
        throw Exception(QStringLiteral("Source de tableau de bord invalide : %1").arg(ASource.Code));
    TRegistreMoteurTdb &registre = RegistreMoteurTdb();
    const QString cle = CleMoteur();
    // The old engine is fully stopped before the new one is built, so workers of two dossiers or
    // users do not run together. If building then fails, the registry is left empty and the next
    // call tries again.
    if (registre.Moteur && registre.Moteur->Cle() != cle)
        registre.Moteur.reset();
    if (!registre.Moteur)
        registre.Moteur = std::make_unique<TTdbMoteur>(
            InfoUserDossier()->DossierDbPath(), cle,
            registre.Repartiteur ? *registre.Repartiteur : RepartiteurApplicationTdb(), registre.Reglages);
    // Shared by the caller, who may cancel through it, and the request, where the worker and
    // Livrer read it.
    auto calcul = std::make_shared<TTdbCalcul>();
    auto demande = std::make_unique<TTdbDemande>();
    demande->Fonction = ASource.Fonction;
    demande->Json = AppliquerFixes(AParams.VersJson(), ASource.Fixes);
    // Both the source and the measure of the objective must be given; with one missing, the simple
    // statement without objectives is used.
    demande->AvecObjectif = !AParams.ObjectifSource.isEmpty() && !AParams.ObjectifMesure.isEmpty();
    demande->Fin = std::move(AFin);
    demande->Calcul = calcul;
    // If this raises because the queue is full, the caller gets no handle and the callback is not
    // called: the exception is the only answer.
    registre.Moteur->Ajouter(std::move(demande));
    return calcul;
}
