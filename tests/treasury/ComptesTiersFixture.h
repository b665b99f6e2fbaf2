/*
 * Prepares a dossier database for tests of third-party account lists and gives them helpers to
 * write documents and set periods. SetUp runs the base fixture, clears the groups' rights, loads a
 * fixed script of categories, links and clients, then reloads the metadata registry, in that
 * order. The constants name rows of the script, so a test can hand them to Piece, which inserts a
 * document for a client, or to Cacher, which hides an account category from the group. Piece
 * relies on the period of the base fixture.
 */
#pragma once
// Third-party accounts over the treasury fixture's dossier: two account categories, Principal
// (sales, delivery notes, client payments, its opening-balance category) and Cautions (deposits,
// no opening-balance category); a BL/FA link category (delivery note to invoice) and a Reg/FA one
// (payment to invoice); clients C1 and C2, a representative R (kind 7) whose client is C3, a
// commercial K following C2. Documents are written by the tests; the account movements follow
// them through the dossier's triggers.

#include "data/KvMetadataRegistry.h"
#include "data/KvSession.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "tests/treasury/TresorerieFixture.h"

namespace comptes_essai {

using tresorerie_essai::G;

// These repeat, with braces, ids written without braces in SchemaComptes; a change on one side
// must be made on the other, or the tests refer to rows that do not exist.
inline const char *const Principal = "{00000000-0000-7000-800c-000000000001}";
inline const char *const Cautions = "{00000000-0000-7000-800c-000000000002}";
inline const char *const CatClients = "{00000000-0000-7000-8008-000000000001}";
inline const char *const CatFV = "{00000000-0000-7000-8003-000000000101}";
inline const char *const CatBL = "{00000000-0000-7000-8003-000000000102}";
inline const char *const CatRG = "{00000000-0000-7000-8003-000000000103}";
inline const char *const CatSI = "{00000000-0000-7000-8003-000000000104}";
inline const char *const CatCaution = "{00000000-0000-7000-8003-000000000105}";
inline const char *const C1 = "{00000000-0000-7000-8004-000000000001}";
inline const char *const C2 = "{00000000-0000-7000-8004-000000000002}";
inline const char *const C3 = "{00000000-0000-7000-8004-000000000003}";
inline const char *const R = "{00000000-0000-7000-8004-000000000009}";
inline const char *const K = "{00000000-0000-7000-8004-000000000004}";

// Link rows are deleted before the categories and clients they join, and inserted after them. The
// pattern on catfacture matches a last group starting with 0000000001, such as 000000000101, so it
// removes the five categories of this script and leaves other ids alone.
inline const char *const SchemaComptes =
    "delete from comptemvt; delete from soldeactuel; delete from lienclicom; delete from doccomptecli;"
    "delete from client; delete from catclient; delete from catcomptecli;"
    "delete from catfacture where id::text like '00000000-0000-7000-8003-0000000001%';"
    "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', 'Clients', "
    "1),"
    " ('00000000-0000-7000-8008-000000000002', 'Personnel', 7);"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000101', 'Facture', 1),"
    " ('00000000-0000-7000-8003-000000000102', 'Bon de livraison', 1),"
    " ('00000000-0000-7000-8003-000000000103', 'Règlement', 13),"
    " ('00000000-0000-7000-8003-000000000104', 'Solde initial', 12),"
    " ('00000000-0000-7000-8003-000000000105', 'Caution', 13);"
    "insert into catcomptecli (id, categorie, catfactinit_id) values"
    " ('00000000-0000-7000-800c-000000000001', 'Principal', '00000000-0000-7000-8003-000000000104'),"
    " ('00000000-0000-7000-800c-000000000002', 'Cautions', null);"
    "insert into doccomptecli (codecat_id, catfact_id) values"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000101'),"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000102'),"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000103'),"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000104'),"
    " ('00000000-0000-7000-800c-000000000002', '00000000-0000-7000-8003-000000000105');"
    "insert into catlienfacture (id, typex, categorie, catfact_id) values"
    " ('00000000-0000-7000-800b-000000000102', 2, 'BL vers facture', '00000000-0000-7000-8003-000000000101'),"
    " ('00000000-0000-7000-800b-000000000104', 4, 'Règlement des factures', "
    "'00000000-0000-7000-8003-000000000103');"
    "insert into doclienfacture (typex, codecat_id, catfact_id) values"
    " (2, '00000000-0000-7000-800b-000000000102', '00000000-0000-7000-8003-000000000102'),"
    " (4, '00000000-0000-7000-800b-000000000104', '00000000-0000-7000-8003-000000000101');"
    "insert into client (id, typex, iscommercial, isrepresentant, coderep_id, codeclient, raisonsociale, "
    "codecat_id) values"
    " ('00000000-0000-7000-8004-000000000001', 1, false, 'N', null, 'C1', 'Client Un', "
    "'00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000002', 1, false, 'N', null, 'C2', 'Client Deux', "
    "'00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000009', 7, false, 'O', null, 'R', 'Représentant', "
    "'00000000-0000-7000-8008-000000000002'),"
    " ('00000000-0000-7000-8004-000000000003', 1, false, 'N', '00000000-0000-7000-8004-000000000009', 'C3', "
    "'Client Trois', '00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000004', 7, true, 'N', null, 'K', 'Commercial', "
    "'00000000-0000-7000-8008-000000000002');"
    "insert into lienclicom (codecli_id, commercial_id) values"
    " ('00000000-0000-7000-8004-000000000002', '00000000-0000-7000-8004-000000000004');";

class ComptesTiersFixture : public tresorerie_essai::TresorerieFixture {
protected:
    void SetUp() override {
        TresorerieFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Also undoes what Cacher wrote in an earlier test of the suite, which would otherwise go
        // on hiding an account category.
        ExecAdmin("update usergroups set access = null"); // the groups are the administration's
        // Read as UTF-8 because the script holds accented names such as Règlement.
        Exec(QString::fromUtf8(SchemaComptes));
        // Comes after the script: the registry is a single shared object and would otherwise still
        // describe the categories from before it.
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }

    // A document of a third party (and of its representative), dated that many days before today.
    TGUID Piece(const char *cat, int typex, const char *client, double ttc, double paye, int joursAvant,
                const char *numero, const char *rep = nullptr) {
        const TGUID id = TGUID::New();
        // The server computes the date from its own clock: a joursAvant of 3 gives midnight three
        // days ago, 0 gives today at midnight, and a negative number gives a day to come.
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, "
                "codecli_id, coderep_id, ttc, montantpaye) values (:id, :typex, :cat, :per, :num, "
                "date_trunc('day', localtimestamp) - make_interval(days => :jours), :cli, :rep, :ttc, "
                ":paye)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(G(cat));
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("num"))->SetAsString(QString::fromUtf8(numero));
        q->ParamByName(QStringLiteral("jours"))->SetAsInteger(joursAvant);
        q->ParamByName(QStringLiteral("cli"))->SetAsGuid(G(client));
        q->ParamByName(QStringLiteral("rep"))->SetAsGuid(rep ? G(rep) : TGUID());
        q->ParamByName(QStringLiteral("ttc"))->SetAsDouble(ttc);
        // Written straight into the row: a partly paid document needs no payment document behind
        // it.
        q->ParamByName(QStringLiteral("paye"))->SetAsDouble(paye);
        q->Execute();
        return id;
    }

    // The session's exercise as the login loads it, with its dates.
    void ExerciceDeSession() {
        // Cleared first so that nothing of a period set earlier stays beside the one loaded from
        // periode.
        InfoUserDossier()->ExerciceDatePeriode().Clear();
        InfoUserDossier()->ExerciceDatePeriode().Init(periode, true);
    }
    // The caller's period of a list (0: no date).
    static void Periode(TBasekvSqlGridInfoParams &p, TDateTime ADeb, TDateTime AFin) {
        // A date of 0 leaves the parameter as the caller had it, so one end can be set alone.
        if (ADeb > 0)
            p.Datedeb = ADeb;
        if (AFin > 0)
            p.DateFin = AFin;
    }
    // What a list's date editors show, and whether its parameters hold each date (a filter).
    static void VerifierPeriode(TFrBasekvSqlGrid *f, QDate AMontreDeb, QDate AMontreFin, bool ADebFiltre,
                                bool AFinFiltre) {
        EXPECT_EQ(DateTime::ToQDate(f->Datedeb()->Date()), AMontreDeb);
        EXPECT_EQ(DateTime::ToQDate(f->DateFin()->Date()), AMontreFin);
        // A date can be shown in the editor without being a filter: the parameter then stays at 0,
        // and the last two arguments tell these cases apart.
        EXPECT_EQ(f->InfoParams()->Datedeb > 0, ADebFiltre);
        EXPECT_EQ(f->InfoParams()->DateFin > 0, AFinFiltre);
    }

    // The group may not see an account category (its rights document gives it 0), written by the
    // dossier's administration.
    void Cacher(const char *ACatCompte) {
        // The group's rights are out of the test user's reach, so a superuser connection is opened
        // for this one statement and passed to CreateWrite explicitly.
        auto admin = ConnectAdmin();
        // The new document replaces the whole of access, so after a second call only the second
        // category is listed. The cast is needed because jsonb_build_object accepts values of any
        // type, which leaves PostgreSQL no way to infer the parameter's.
        auto q = TKvPgSql::CreateWrite(
            admin.get(),
            QStringLiteral("update usergroups set access = jsonb_build_object('catcomptecli', "
                           "jsonb_build_array(jsonb_build_object('uid', CAST(:cat AS text), 'access', 0))) "
                           "where id = :groupe"));
        // The id goes in as text with its braces, exactly as the constants hold it.
        q->ParamByName(QStringLiteral("cat"))->SetAsString(QString::fromLatin1(ACatCompte));
        q->ParamByName(QStringLiteral("groupe"))->SetAsGuid(G(tresorerie_essai::Groupe));
        q->Execute();
    }
};

} // namespace comptes_essai
