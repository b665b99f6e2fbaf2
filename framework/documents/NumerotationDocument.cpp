/*
 * Finds a free document number by asking the database for one candidate at a time and trying again
 * while that candidate is taken. ProchainNumeroDocument reads the numbering inputs once, chooses
 * one way of counting and keeps it for the whole loop; TexteCandidat holds the SQL for that
 * choice, and TNumerotationPg binds and runs it. Counting, formatting and the duplicate test share
 * one statement, so the loop only sees a counter, a text and a flag. When a number is consumed
 * without a counter, the lock must come before the first candidate, inside the caller's saving
 * transaction.
 */
#include "framework/documents/NumerotationDocument.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"

#include <QtCore/QStringList>
#include <memory>

namespace {

QString Lignes(const QStringList &l) {
    return l.join(QStringLiteral("\r\n"));
}

std::unique_ptr<TKvPgSql> Lecture(TKvPgDataBase *db, const QString &sql) {
    return TKvPgSql::CreateRead(db, sql);
}

// Chains named steps: prm types the parameters, n works out the counter, f formats it, and the
// last SELECT tests the result. Because cnt has its own step, the formatted number and the
// returned counter come from the same value, which matters when obtaining it advances the counter.
QString TexteCandidat(TNumerotationForme AForme) {
    QStringList prm = {
        QStringLiteral("WITH prm AS ("),
        QStringLiteral("  SELECT CAST(:fmt AS TEXT) AS fmt,"),
        QStringLiteral("         CAST(:tag AS TEXT) AS tag,"),
        QStringLiteral("         CAST(:dt AS TIMESTAMPTZ) AS dt,"),
        QStringLiteral(
            "         COALESCE(CAST(:periode AS UUID), public.get_current_period_id()) AS periode_id,"),
    };
    // Each branch must first finish the open column list of prm, then give n the same columns,
    // because the shared tail reads them whichever branch ran.
    switch (AForme) {
    case TNumerotationForme::Consommer:
        prm << QStringLiteral("         CAST(:typex AS INTEGER) AS typex") << QStringLiteral("), n AS (")
            << QStringLiteral("  SELECT p.fmt, p.tag, p.dt, p.periode_id, p.typex,")
            << QStringLiteral(
                   "         next_code_format(get_current_noeud(), p.fmt::VARCHAR, 1, p.tag, p.dt) AS cnt")
            << QStringLiteral("  FROM prm p");
        break;
    case TNumerotationForme::ApercuCompteur:
        // A counter that reads 41 gives 42 on the first try and 43 with an offset of 1. Nothing is
        // reserved, so two previews can show the same number.
        prm << QStringLiteral("         CAST(:typex AS INTEGER) AS typex,")
            << QStringLiteral("         CAST(:offset AS INTEGER) AS ofs") << QStringLiteral("), n AS (")
            << QStringLiteral("  SELECT p.fmt, p.tag, p.dt, p.periode_id, p.typex,")
            << QStringLiteral("         (compteur_lire(p.fmt, p.tag, p.dt) + 1 + p.ofs) AS cnt")
            << QStringLiteral("  FROM prm p");
        break;
    case TNumerotationForme::PlusGrand:
        // The maximum is taken within one category, period and set of nodes. If it is 17, offset 0
        // gives 18; with no live document COALESCE gives 0 and numbering starts at 1. Rows with
        // datesuppression set do not count, so the number of a deleted last document can come
        // back.
        prm << QStringLiteral("         CAST(:typex AS INTEGER) AS typex,")
            << QStringLiteral("         CAST(:offset AS INTEGER) AS ofs,")
            << QStringLiteral("         CAST(:cat AS UUID) AS cat_id") << QStringLiteral("), n AS (")
            << QStringLiteral("  SELECT p.fmt, p.tag, p.dt, p.periode_id, p.typex,")
            << QStringLiteral("         (COALESCE((SELECT MAX(doc.numfactcompteur)")
            << QStringLiteral("                    FROM FACTURE doc")
            << QStringLiteral("                    WHERE doc.codecat_id = p.cat_id")
            << QStringLiteral("                      AND doc.codeperiode_id = p.periode_id")
            << QStringLiteral("                      AND doc.noeud = ANY(velmor_runtime.numbering_nodes())")
            << QStringLiteral(
                   "                      AND doc.datesuppression IS NULL), 0) + 1 + p.ofs) AS cnt")
            << QStringLiteral("  FROM prm p");
        break;
    }
    // The duplicate test ignores the category, so two categories of the same typex whose masks
    // give the same text do collide. A typex of 0 or less compares with documents of every kind.
    prm << QStringLiteral("), f AS (")
        << QStringLiteral(
               "  SELECT n.cnt, fn_format_code(n.fmt, n.cnt, n.tag, n.dt) AS numfact, n.periode_id, n.typex")
        << QStringLiteral("  FROM n") << QStringLiteral(")") << QStringLiteral("SELECT f.cnt, f.numfact,")
        << QStringLiteral("       EXISTS (SELECT 1 FROM FACTURE doc")
        << QStringLiteral("               WHERE doc.codeperiode_id = f.periode_id")
        << QStringLiteral("                 AND doc.noeud = ANY(velmor_runtime.numbering_nodes())")
        << QStringLiteral("                 AND (f.typex <= 0 OR doc.typex = f.typex)")
        << QStringLiteral("                 AND doc.numfact = f.numfact")
        << QStringLiteral("                 AND doc.datesuppression IS NULL) AS collision")
        << QStringLiteral("FROM f");
    return Lignes(prm);
}

} // namespace

TKvPgDataBase *TNumerotationPg::Database() const {
    return FDatabase ? FDatabase : GetFactDatabase();
}

bool TNumerotationPg::Connecte() {
    TKvPgDataBase *db = Database();
    return db && db->Connected();
}

std::optional<TNumerotationCategorie> TNumerotationPg::LireCategorie(const TGUID &ACat, const TGUID &AMag) {
    // A blank mask becomes '#####' and a NULL USECOMPTEUR counts as true, whereas a category that
    // is not found leaves the caller with false. The tag is a subquery so that an unknown store
    // gives an empty tag instead of losing the category row.
    auto q = Lecture(
        Database(),
        Lignes({QStringLiteral("SELECT COALESCE(NULLIF(TRIM(cf.FMTCODE), ''), '#####') AS fmtcode,"),
                QStringLiteral("       COALESCE(cf.USECOMPTEUR, true) AS usecompteur,"),
                QStringLiteral("       COALESCE(cf.TYPEX, 0) AS typex,"),
                QStringLiteral("       COALESCE((SELECT m.TAG FROM MAGAZIN m WHERE m.id = CAST(:mag "
                               "AS UUID)), '') AS tag"),
                QStringLiteral("FROM CATFACTURE cf"), QStringLiteral("WHERE cf.id = CAST(:cat AS UUID)")}));
    q->ParamByName(QStringLiteral("cat"))->SetAsGuid(ACat);
    q->ParamByName(QStringLiteral("mag"))->SetAsGuid(AMag);
    q->Execute();
    if (q->Eof())
        return std::nullopt;
    TNumerotationCategorie c;
    // Columns are read by position, so this order must follow the SELECT list.
    c.fmtcode = q->AsString(0);
    c.usecompteur = q->AsBoolean(1);
    c.typex = q->AsInt32(2);
    c.tag = q->AsString(3);
    return c;
}

QString TNumerotationPg::LireTag(const TGUID &AMag) {
    auto q =
        Lecture(Database(), QStringLiteral("SELECT COALESCE(m.TAG, '') FROM MAGAZIN m WHERE m.id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AMag);
    q->Execute();
    return q->Eof() ? QString() : q->AsString(0);
}

// The lock key is a pair of hashes, one for the category and one for the period; a chance hash
// match only makes unrelated savers wait. COALESCE keeps both halves non-NULL, since a NULL
// argument would make PostgreSQL skip the lock silently. The period falls back to the current one
// as in the candidate query, so naming it or leaving it out gives the same key. PostgreSQL
// releases the lock when the transaction ends.
void TNumerotationPg::VerrouillerCategorie(const TGUID &ACat, const TGUID &APeriode) {
    auto q = Lecture(Database(),
                     Lignes({QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('numfact:' || "
                                            "COALESCE(CAST(CAST(:cat AS UUID) AS TEXT), '')),"),
                             QStringLiteral("       hashtext(COALESCE(CAST(COALESCE(CAST(:periode AS UUID), "
                                            "public.get_current_period_id()) AS TEXT), '')))")}));
    q->ParamByName(QStringLiteral("cat"))->SetAsGuid(ACat);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(APeriode);
    q->Execute();
}

std::optional<TNumerotationCandidat> TNumerotationPg::Candidat(const TNumerotationDemande &ADemande) {
    auto q = Lecture(Database(), TexteCandidat(ADemande.Forme));
    q->ParamByName(QStringLiteral("fmt"))->SetAsString(ADemande.fmt);
    q->ParamByName(QStringLiteral("tag"))->SetAsString(ADemande.tag);
    q->ParamByName(QStringLiteral("dt"))->SetAsDateTime(ADemande.dt);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(ADemande.periode);
    q->ParamByName(QStringLiteral("typex"))->SetAsInteger(ADemande.typex);
    // These conditions mirror TexteCandidat: the consuming text has no :offset, and only the
    // PlusGrand text has :cat. A parameter added there must be bound here under the same
    // condition.
    if (ADemande.Forme != TNumerotationForme::Consommer)
        q->ParamByName(QStringLiteral("offset"))->SetAsInteger(ADemande.offset);
    if (ADemande.Forme == TNumerotationForme::PlusGrand)
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(ADemande.cat);
    q->Execute();
    if (q->Eof())
        return std::nullopt;
    TNumerotationCandidat c;
    c.cnt = q->AsInt32(0);
    c.numfact = q->AsString(1);
    c.collision = q->AsBoolean(2);
    return c;
}

QString ProchainNumeroDocument(INumerotationBackend &ABackend, const TGUID &APeriode, const TGUID &ACat,
                               const TGUID &AMag, TDateTime ADate, bool AConsommer, int32_t &ACompteur) {
    QString result;
    ACompteur = 0;
    if (!ABackend.Connecte())
        return result;

    TNumerotationCategorie cat;
    if (!ACat.IsEmpty()) {
        // An unknown category is not an error: the starting values stay, so numbering goes on with
        // '#####', no counter and an empty tag.
        if (auto lue = ABackend.LireCategorie(ACat, AMag))
            cat = *lue;
    } else if (!AMag.IsEmpty()) {
        cat.tag = ABackend.LireTag(AMag);
    }

    TNumerotationDemande d;
    // A category without counter uses the highest number for previews and saves alike. With a
    // counter, only a consuming call advances it.
    d.Forme = !cat.usecompteur                  ? TNumerotationForme::PlusGrand
              : (AConsommer && !ACat.IsEmpty()) ? TNumerotationForme::Consommer
                                                : TNumerotationForme::ApercuCompteur;
    d.fmt = cat.fmtcode;
    d.tag = cat.tag;
    // Fixed before the loop, so every try formats and counts with the same instant even if
    // midnight passes.
    d.dt = ADate > 0 ? ADate : DateTime::Now();
    d.periode = APeriode;
    d.typex = cat.typex;
    d.cat = ACat;

    // Two savers of a category without counter would both take the highest number plus one; the
    // second waits here for the first one's commit and then sees its number.
    if (AConsommer && d.Forme == TNumerotationForme::PlusGrand)
        ABackend.VerrouillerCategorie(ACat, APeriode);

    // If the highest number is 17 and another category of the same kind already carries the text
    // made from 18, the second try has offset 1 and proposes 19. When consuming a counter the
    // offset is not sent; each new try draws the next value instead.
    for (int essai = 0; essai < NumerotationEssaisMax; ++essai) {
        d.offset = essai;
        const std::optional<TNumerotationCandidat> c = ABackend.Candidat(d);
        if (!c)
            return result;
        ACompteur = c->cnt;
        result = c->numfact;
        if (!c->collision)
            return result;
    }
    // A mask that does not show the counter gives the same number on every try.
    throw Exception(QStringLiteral(
        "Numérotation impossible : le format de la catégorie ne produit pas de numéro libre."));
}

// Runs on the accessor's current connection, so a consuming call joins whatever transaction is
// open there.
QString ProchainNumeroDocument(const TGUID &APeriode, const TGUID &ACat, const TGUID &AMag, TDateTime ADate,
                               bool AConsommer, int32_t &ACompteur) {
    TNumerotationPg backend;
    return ProchainNumeroDocument(backend, APeriode, ACat, AMag, ADate, AConsommer, ACompteur);
}

QString ProchainNumeroDocument(const TGUID &APeriode, const TGUID &ACat, const TGUID &AMag, TDateTime ADate,
                               bool AConsommer) {
    int32_t compteur = 0;
    return ProchainNumeroDocument(APeriode, ACat, AMag, ADate, AConsommer, compteur);
}
