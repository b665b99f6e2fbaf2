/*
 * Turns an account number into a text card and serves it to grid cells and account trees. Texte is
 * the way in: it trims the number, lets ChargerHintComptes refresh the shared cache when a read is
 * due and possible, then hands the account found to Carte, which builds the lines and wraps the
 * long ones with Envelopper. Brancher chains the card onto a grid view's hint event, and a
 * registration object installs both providers at load time. The methods share the single state
 * returned by EtatHintComptes.
 */
#include "accounting/HintComptes.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/IndiceCompte.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QHash>
#include <chrono>

namespace {

const QString gSautHint = QStringLiteral("\r\n");

// Charge tells that a read was tried or that accounts were given, DefiniParAppelant shuts the
// database out, and DernierChargement is in the ticks of Horloge, or of the steady clock while
// Horloge is empty.
struct TEtatHintComptes {
    QHash<QString, TInfoCompte> Comptes;
    bool Charge = false;
    bool DefiniParAppelant = false;
    int64_t DernierChargement = 0;
    std::function<int64_t()> Horloge;
};

// Built on the first call, so it exists even when another static initialiser asks for it before
// main.
TEtatHintComptes &EtatHintComptes() {
    static TEtatHintComptes etat;
    return etat;
}

int64_t TicksHintComptes() {
    const TEtatHintComptes &e = EtatHintComptes();
    if (e.Horloge)
        return e.Horloge();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString TrimDroiteHint(const QString &s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

QString TrimGaucheHint(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

// An unknown class gives an empty text and Carte falls back to the bare number: 4 reads "Classe 4
// : comptes de tiers", 9 only "Classe 9".
QString LibelleClasseHint(int AClasse) {
    switch (AClasse) {
    case 1:
        return QStringLiteral("comptes de capitaux");
    case 2:
        return QStringLiteral("comptes d'immobilisations");
    case 3:
        return QStringLiteral("comptes de stocks et en-cours");
    case 4:
        return QStringLiteral("comptes de tiers");
    case 5:
        return QStringLiteral("comptes financiers");
    case 6:
        return QStringLiteral("comptes de charges");
    case 7:
        return QStringLiteral("comptes de produits");
    default:
        return {};
    }
}

QString LibelleNatureHint(const QString &ANature) {
    if (ANature == u"A")
        return QStringLiteral("Actif");
    if (ANature == u"P")
        return QStringLiteral("Passif");
    if (ANature == u"C")
        return QStringLiteral("Charges");
    if (ANature == u"R")
        return QStringLiteral("Produits");
    if (ANature == u"T")
        return QStringLiteral("Tiers");
    return ANature;
}

// Reads the chart when it is due and the connection can take a read without harm: idle, or
// inside a sound transaction of the data layer, where a savepoint keeps a failed read from
// aborting the caller's work.
void ChargerHintComptes() {
    TEtatHintComptes &e = EtatHintComptes();
    if (e.DefiniParAppelant)
        return;
    const int64_t maintenant = TicksHintComptes();
    // With a read at tick 1000000, the cache serves up to 1119999 and is due again at 1120000. A
    // false Charge skips the delay.
    if (e.Charge && maintenant - e.DernierChargement < TComptaHintComptes::DelaiRechargementMs)
        return;
    TKvPgDataBase *db = GetFactDatabase();
    // Charge is not touched yet, here or at the next test, so a read that could not start is tried
    // again at the next card without waiting for the delay.
    if (!db || !db->Connected())
        return;
    const bool enTransaction = db->TransactionLevel() > 0 && db->EnTransactionSaine();
    if (!enTransaction && !db->Idle())
        return;
    e.Charge = true;
    e.DernierChargement = maintenant; // a failing read waits for the next delay too
    static const QByteArray point = QByteArrayLiteral("velmor_hint_comptes");
    try {
        if (enTransaction)
            db->SavePoint(point);
        auto q = TKvPgSql::CreateRead(
            db, QStringLiteral(
                    "SELECT cpnumero, libcompte, classe, nature, COALESCE(parentcp, ''), actif IS TRUE, "
                    "estauxiliaire IS TRUE, estlettrable IS TRUE, estrapprochable IS TRUE, "
                    "COALESCE(documentation, ''), estanalytique IS TRUE FROM comptacomptes "
                    "ORDER BY cpnumero"));
        q->Execute();
        QHash<QString, TInfoCompte> comptes;
        comptes.reserve(q->RecordCount());
        for (; !q->Eof(); q->Next()) {
            TInfoCompte c;
            c.Numero = q->AsString(0).trimmed();
            c.Libelle = q->AsString(1);
            // A null class becomes 0, for which Carte prints no class line.
            c.Classe = q->AsIsNull(2) ? 0 : q->AsInt32(2);
            c.Nature = q->AsString(3).trimmed();
            c.Parent = q->AsString(4).trimmed();
            c.Actif = q->AsBoolean(5);
            c.Auxiliaire = q->AsBoolean(6);
            c.Lettrable = q->AsBoolean(7);
            c.Rapprochable = q->AsBoolean(8);
            c.Documentation = q->AsString(9).trimmed();
            c.Analytique = q->AsBoolean(10);
            // Copied out first, so that the key does not refer to a string inside the object given
            // up on the next line.
            const QString cle = c.Numero;
            comptes.insert(cle, std::move(c));
        }
        // The query is destroyed before the savepoint is released, so no reader is left on the
        // connection when that command goes out.
        q.reset();
        if (enTransaction)
            db->ReleaseSavePoint(point);
        // Replaced only once every row is read: after a failure the cards still come from the
        // previous accounts.
        e.Comptes = std::move(comptes);
    } catch (const std::exception &erreur) {
        ErrorSink::Journaliser(erreur, QStringLiteral("Lecture du plan comptable des indices de comptes"));
        if (enTransaction) {
            // In PostgreSQL a failed transaction refuses a release until it is rolled back to the
            // savepoint, and that rollback leaves the savepoint standing; hence both steps, in
            // this order.
            JournaliserEchec(QStringLiteral("Retour au point de sauvegarde des indices de comptes"),
                             [db] { db->RollBackToSavePoint(point); });
            JournaliserEchec(QStringLiteral("Fin du point de sauvegarde des indices de comptes"),
                             [db] { db->ReleaseSavePoint(point); });
        }
    }
}

// The grid's cell-hint event of the attached columns.
void IndiceCelluleCompte(TGridColumn *AColonne, int ARecord, QString &AHint) {
    if (ARecord < 0 || !AColonne->Controller())
        return;
    const QString carte =
        TComptaHintComptes::Texte(AColonne->Controller()->Value(ARecord, AColonne->Index()).toString());
    // A blank cell leaves AHint as an earlier handler set it.
    if (!carte.isEmpty())
        AHint = carte;
}

class TIndiceCompteCompta : public IIndiceCompte {
public:
    void Brancher(const QList<TGridColumn *> &AColonnes) override { TComptaHintComptes::Brancher(AColonnes); }
};

class TFournisseurHintCompteCompta : public IKvFournisseurHintCompte {
public:
    QString HintCompte(const QString &ANumero) override { return TComptaHintComptes::Texte(ANumero); }
};

const TInscription gInscriptionHintComptes([] {
    // Static because InstallerIndiceCompte gets a bare pointer that must outlive this function;
    // the tree provider is handed over with its ownership instead.
    static TIndiceCompteCompta indice;
    InstallerIndiceCompte(&indice);
    KvHintComptes::Installer(std::make_unique<TFournisseurHintCompteCompta>());
});

} // namespace

void TComptaHintComptes::Brancher(const QList<TGridColumn *> &AColonnes) {
    for (TGridColumn *colonne : AColonnes) {
        if (!colonne || !colonne->Controller())
            continue;
        auto *vue = dynamic_cast<TGridTableView *>(colonne->Controller()->OwnerView());
        if (!vue)
            continue;
        vue->OptionsBehavior().CellHints = true;
        // The handler in place is copied into the new one, so several columns of one view form a
        // chain in which each link answers for its own column. Assigning without it would silence
        // the columns attached before.
        auto precedent = vue->OnGetCellHint;
        vue->OnGetCellHint = [colonne, precedent](TGridTableView *v, TGridColumn *c, int record,
                                                  QString &hint) {
            if (precedent)
                precedent(v, c, record, hint);
            if (c == colonne)
                IndiceCelluleCompte(c, record, hint);
        };
    }
}

QString TComptaHintComptes::Envelopper(const QString &ATexte) {
    QString texte = ATexte;
    // The pair goes first: replacing the lone "\r" before it would turn one Windows line break
    // into two.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList morceaux;
    for (const QString &ligneBrute : texte.split(u'\n')) {
        QString ligne = TrimDroiteHint(ligneBrute);
        while (ligne.size() > 70) {
            // A space at index 70 still counts, as it leaves exactly 70 characters before it. With
            // spaces at 65 and 80 in a line of 100, the pieces are 65 and 34 characters long, the
            // space being dropped.
            const qsizetype espace = ligne.lastIndexOf(u' ', 70);
            if (espace > 0) {
                morceaux << TrimDroiteHint(ligne.left(espace));
                ligne = TrimGaucheHint(ligne.mid(espace));
            } else {
                // No space to cut at, or only a leading one: 150 unbroken characters give 70, 70
                // and 10.
                morceaux << ligne.left(70);
                ligne = ligne.mid(70);
            }
        }
        // Added even when empty, which keeps the blank lines of the source text.
        morceaux << ligne;
    }
    return morceaux.join(gSautHint);
}

QString TComptaHintComptes::Carte(const TInfoCompte &c) {
    const QHash<QString, TInfoCompte> &comptes = EtatHintComptes().Comptes;
    QStringList lignes;
    lignes << Envelopper(c.Numero + QStringLiteral(" — ") + c.Libelle);
    const QString classe = LibelleClasseHint(c.Classe);
    if (!classe.isEmpty())
        lignes << QStringLiteral("Classe %1 : %2").arg(c.Classe).arg(classe);
    else if (c.Classe > 0)
        lignes << QStringLiteral("Classe %1").arg(c.Classe);
    if (!c.Parent.isEmpty()) {
        // The parent's label comes from the same cache; a parent not found there is shown by
        // number alone.
        const auto parent = comptes.constFind(c.Parent);
        if (parent != comptes.constEnd())
            lignes << Envelopper(QStringLiteral("Compte parent : ") + parent->Numero + u' ' +
                                 parent->Libelle);
        else
            lignes << QStringLiteral("Compte parent : ") + c.Parent;
    }
    QStringList attributs;
    if (!c.Nature.isEmpty())
        attributs << QStringLiteral("Nature : ") + LibelleNatureHint(c.Nature);
    if (c.Auxiliaire)
        attributs << QStringLiteral("auxiliaire");
    if (c.Lettrable)
        attributs << QStringLiteral("lettrable");
    if (c.Rapprochable)
        attributs << QStringLiteral("rapprochable");
    if (c.Analytique)
        attributs << QStringLiteral("analytique");
    if (!attributs.isEmpty())
        lignes << attributs.join(QStringLiteral(" · "));
    if (!c.Actif)
        lignes << QStringLiteral("Compte inactif : il ne reçoit plus d'écritures.");
    if (!c.Documentation.isEmpty())
        lignes << QString() << Envelopper(c.Documentation);
    return lignes.join(gSautHint);
}

QString TComptaHintComptes::Texte(const QString &ANumero) {
    const QString numero = ANumero.trimmed();
    if (numero.isEmpty())
        return {};
    ChargerHintComptes();
    const QHash<QString, TInfoCompte> &comptes = EtatHintComptes().Comptes;
    const auto it = comptes.constFind(numero);
    if (it == comptes.constEnd())
        return numero + QStringLiteral(" — compte absent du plan comptable");
    // The reference into the cache holds because Carte never reloads it.
    return Carte(*it);
}

void TComptaHintComptes::Invalider() {
    TEtatHintComptes &e = EtatHintComptes();
    // Only the flag drops: the old accounts go on serving until a read succeeds.
    if (!e.DefiniParAppelant)
        e.Charge = false;
}

void TComptaHintComptes::DefinirComptes(const QList<TInfoCompte> &AComptes) {
    TEtatHintComptes &e = EtatHintComptes();
    QHash<QString, TInfoCompte> comptes;
    comptes.reserve(AComptes.size());
    // Numbers are stored as given while Texte looks up a trimmed one, so they must come without
    // surrounding spaces.
    for (const TInfoCompte &c : AComptes)
        comptes.insert(c.Numero, c);
    e.Comptes = std::move(comptes);
    e.Charge = true;
    e.DefiniParAppelant = true;
}

void TComptaHintComptes::DefinirHorloge(std::function<int64_t()> AHorloge) {
    EtatHintComptes().Horloge = std::move(AHorloge);
}

// Horloge is kept; DefinirHorloge alone changes it.
void TComptaHintComptes::Reinitialiser() {
    TEtatHintComptes &e = EtatHintComptes();
    e.Comptes.clear();
    e.Charge = false;
    e.DefiniParAppelant = false;
    e.DernierChargement = 0;
}
